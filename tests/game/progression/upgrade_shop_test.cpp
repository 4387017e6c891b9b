#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/analytics.h"
#include "engine/ui/text.h"
#include "game/ads/pm.h"
#include "game/kit/firebase_remote_config.h"
#include "game/progression/upgrade_buttons.h"
#include "game/progression/upgrades.h"
#include "game/run/game_manager.h"
#include "game/run/tutorial.h"
#include "game/ui/game_panel.h"
#include "game/ui/upgrade_button.h"
#include "tests/game/kit/kit_test_support.h"
#include "tests/support/recorder.h"

using namespace game;
using nlohmann::json;

namespace {

constexpr const char* kShopPath = "UI/game panel/UpgradeButtonsParent/UpgradeButtons";

// The shop's layout as it goes under the game panel's placeholder.
constexpr const char* kShop =
    R"JSON({"name": "UpgradeButtons", "rect": {"anchors": [0, 0, 1, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}, "components": [{"type": "UpgradeButtons", "buttons": ["UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins"], "addCoinTextPrefab": "UI/AddCoinText", "challangeModeContainer": "UI/game panel/ChallengeButton"}], "children": [{"name": "Fuel", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-390, 0], "sizeDelta": [360, 280]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.2, 0.45, 0.85, 1], "raycastTarget": true}, {"type": "Button", "onClick": [{"target": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel", "action": "UpgradeButton.Upgrade"}]}, {"type": "UpgradeButton", "key": "Fuel", "videoType": 1, "valueText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Normal/Price", "lvlText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Level", "lvlNumberText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/LevelNumber", "golden_fame_lvl_text": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/GoldenFrame/Reward", "videoButton": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Video", "normalButton": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Normal", "goldenFrame": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/GoldenFrame", "system": "UI/game panel/UpgradeButtonsParent/UpgradeButtons", "upgradeType": 1, "updateProgress": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Progress", "shineBeam": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/ShineBeam", "oneTime": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/OneTime"}], "children": [{"name": "ShineBeam", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [420, 340]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 1, 0.6, 0.25], "raycastTarget": false}]}, {"name": "GoldenFrame", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [380, 300]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [1, 0.8, 0.1, 0.9], "raycastTarget": false}], "children": [{"name": "Icon", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-90, -85], "sizeDelta": [70, 60]}, "components": [{"type": "Image", "sprite": "icon_video", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Reward", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [40, -85], "sizeDelta": [200, 70]}, "components": [{"type": "Text", "text": "+5", "fontSize": 56, "bold": true, "alignment": "middleCenter", "color": [0.3, 0.15, 0, 1], "raycastTarget": false}]}]}, {"name": "Title", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 105], "sizeDelta": [340, 50]}, "components": [{"type": "Text", "text": "FUEL", "fontSize": 44, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Level", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 60], "sizeDelta": [340, 40]}, "components": [{"type": "Text", "text": "Level 0", "fontSize": 34, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "LevelNumber", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 22], "sizeDelta": [340, 32]}, "components": [{"type": "Text", "text": "0/150", "fontSize": 26, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 0.8], "raycastTarget": false}]}, {"name": "Progress", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -15], "sizeDelta": [300, 40]}, "components": [{"type": "UpdateProgress", "coinTarget": "UI/game panel/CoinsLabel", "progressDots": ["UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Progress/Dot0", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Progress/Dot1", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Progress/Dot2", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Progress/Dot3", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Fuel/Progress/Dot4"]}], "children": [{"name": "Dot0", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-100, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot1", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-50, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot2", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot3", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [50, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot4", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [100, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}]}, {"name": "Normal", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -85], "sizeDelta": [320, 80]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.15, 0.6, 0.2, 1], "raycastTarget": false}], "children": [{"name": "Price", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [30, 0], "sizeDelta": [220, 70]}, "components": [{"type": "Text", "text": "100", "fontSize": 48, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Coin", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-110, 0], "sizeDelta": [60, 60]}, "components": [{"type": "Image", "sprite": "coin", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}, {"name": "Video", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -85], "sizeDelta": [320, 80]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.9, 0.5, 0.1, 1], "raycastTarget": false}], "children": [{"name": "Icon", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-110, 0], "sizeDelta": [70, 60]}, "components": [{"type": "Image", "sprite": "icon_video", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Free", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [30, 0], "sizeDelta": [220, 70]}, "components": [{"type": "Text", "text": "FREE", "fontSize": 48, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}, {"name": "OneTime", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [150, 125], "sizeDelta": [90, 90], "scale": [0, 0, 1]}, "components": [{"type": "Image", "sprite": "coin", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}, {"name": "Engine", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [360, 280]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.85, 0.25, 0.2, 1], "raycastTarget": true}, {"type": "Button", "onClick": [{"target": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine", "action": "UpgradeButton.Upgrade"}]}, {"type": "UpgradeButton", "key": "Engine", "videoType": 0, "valueText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Normal/Price", "lvlText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Level", "lvlNumberText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/LevelNumber", "golden_fame_lvl_text": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/GoldenFrame/Reward", "videoButton": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Video", "normalButton": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Normal", "goldenFrame": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/GoldenFrame", "system": "UI/game panel/UpgradeButtonsParent/UpgradeButtons", "upgradeType": 0, "updateProgress": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Progress", "shineBeam": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/ShineBeam", "oneTime": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/OneTime"}], "children": [{"name": "ShineBeam", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [420, 340]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 1, 0.6, 0.25], "raycastTarget": false}]}, {"name": "GoldenFrame", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [380, 300]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [1, 0.8, 0.1, 0.9], "raycastTarget": false}], "children": [{"name": "Icon", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-90, -85], "sizeDelta": [70, 60]}, "components": [{"type": "Image", "sprite": "icon_video", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Reward", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [40, -85], "sizeDelta": [200, 70]}, "components": [{"type": "Text", "text": "+5", "fontSize": 56, "bold": true, "alignment": "middleCenter", "color": [0.3, 0.15, 0, 1], "raycastTarget": false}]}]}, {"name": "Title", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 105], "sizeDelta": [340, 50]}, "components": [{"type": "Text", "text": "ENGINE", "fontSize": 44, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Level", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 60], "sizeDelta": [340, 40]}, "components": [{"type": "Text", "text": "Level 0", "fontSize": 34, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "LevelNumber", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 22], "sizeDelta": [340, 32]}, "components": [{"type": "Text", "text": "0/150", "fontSize": 26, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 0.8], "raycastTarget": false}]}, {"name": "Progress", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -15], "sizeDelta": [300, 40]}, "components": [{"type": "UpdateProgress", "coinTarget": "UI/game panel/CoinsLabel", "progressDots": ["UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Progress/Dot0", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Progress/Dot1", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Progress/Dot2", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Progress/Dot3", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Engine/Progress/Dot4"]}], "children": [{"name": "Dot0", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-100, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot1", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-50, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot2", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot3", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [50, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot4", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [100, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}]}, {"name": "Normal", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -85], "sizeDelta": [320, 80]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.15, 0.6, 0.2, 1], "raycastTarget": false}], "children": [{"name": "Price", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [30, 0], "sizeDelta": [220, 70]}, "components": [{"type": "Text", "text": "100", "fontSize": 48, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Coin", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-110, 0], "sizeDelta": [60, 60]}, "components": [{"type": "Image", "sprite": "coin", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}, {"name": "Video", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -85], "sizeDelta": [320, 80]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.9, 0.5, 0.1, 1], "raycastTarget": false}], "children": [{"name": "Icon", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-110, 0], "sizeDelta": [70, 60]}, "components": [{"type": "Image", "sprite": "icon_video", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Free", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [30, 0], "sizeDelta": [220, 70]}, "components": [{"type": "Text", "text": "FREE", "fontSize": 48, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}, {"name": "OneTime", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [150, 125], "sizeDelta": [90, 90], "scale": [0, 0, 1]}, "components": [{"type": "Image", "sprite": "coin", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}, {"name": "Coins", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [390, 0], "sizeDelta": [360, 280]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.95, 0.7, 0.1, 1], "raycastTarget": true}, {"type": "Button", "onClick": [{"target": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins", "action": "UpgradeButton.Upgrade"}]}, {"type": "UpgradeButton", "key": "Coins", "videoType": 2, "valueText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Normal/Price", "lvlText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Level", "lvlNumberText": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/LevelNumber", "golden_fame_lvl_text": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/GoldenFrame/Reward", "videoButton": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Video", "normalButton": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Normal", "goldenFrame": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/GoldenFrame", "system": "UI/game panel/UpgradeButtonsParent/UpgradeButtons", "upgradeType": 2, "updateProgress": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Progress", "shineBeam": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/ShineBeam", "oneTime": "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/OneTime"}], "children": [{"name": "ShineBeam", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [420, 340]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 1, 0.6, 0.25], "raycastTarget": false}]}, {"name": "GoldenFrame", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [380, 300]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [1, 0.8, 0.1, 0.9], "raycastTarget": false}], "children": [{"name": "Icon", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-90, -85], "sizeDelta": [70, 60]}, "components": [{"type": "Image", "sprite": "icon_video", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Reward", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [40, -85], "sizeDelta": [200, 70]}, "components": [{"type": "Text", "text": "+5", "fontSize": 56, "bold": true, "alignment": "middleCenter", "color": [0.3, 0.15, 0, 1], "raycastTarget": false}]}]}, {"name": "Title", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 105], "sizeDelta": [340, 50]}, "components": [{"type": "Text", "text": "COINS", "fontSize": 44, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Level", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 60], "sizeDelta": [340, 40]}, "components": [{"type": "Text", "text": "Level 0", "fontSize": 34, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "LevelNumber", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 22], "sizeDelta": [340, 32]}, "components": [{"type": "Text", "text": "0/150", "fontSize": 26, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 0.8], "raycastTarget": false}]}, {"name": "Progress", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -15], "sizeDelta": [300, 40]}, "components": [{"type": "UpdateProgress", "coinTarget": "UI/game panel/CoinsLabel", "progressDots": ["UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Progress/Dot0", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Progress/Dot1", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Progress/Dot2", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Progress/Dot3", "UI/game panel/UpgradeButtonsParent/UpgradeButtons/Coins/Progress/Dot4"]}], "children": [{"name": "Dot0", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-100, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot1", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-50, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot2", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot3", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [50, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}, {"name": "Dot4", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [100, 0], "sizeDelta": [36, 36]}, "components": [{"type": "Image", "sprite": "white", "color": [1, 0.85, 0.2, 1], "raycastTarget": false}]}]}, {"name": "Normal", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -85], "sizeDelta": [320, 80]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.15, 0.6, 0.2, 1], "raycastTarget": false}], "children": [{"name": "Price", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [30, 0], "sizeDelta": [220, 70]}, "components": [{"type": "Text", "text": "100", "fontSize": 48, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Coin", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-110, 0], "sizeDelta": [60, 60]}, "components": [{"type": "Image", "sprite": "coin", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}, {"name": "Video", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [0, -85], "sizeDelta": [320, 80]}, "components": [{"type": "Image", "sprite": "button_rounded_rect", "color": [0.9, 0.5, 0.1, 1], "raycastTarget": false}], "children": [{"name": "Icon", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [-110, 0], "sizeDelta": [70, 60]}, "components": [{"type": "Image", "sprite": "icon_video", "color": [1, 1, 1, 1], "raycastTarget": false}]}, {"name": "Free", "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [30, 0], "sizeDelta": [220, 70]}, "components": [{"type": "Text", "text": "FREE", "fontSize": 48, "bold": true, "alignment": "middleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}, {"name": "OneTime", "active": false, "rect": {"anchors": [0.5, 0.5, 0.5, 0.5], "anchoredPosition": [150, 125], "sizeDelta": [90, 90], "scale": [0, 0, 1]}, "components": [{"type": "Image", "sprite": "coin", "color": [1, 1, 1, 1], "raycastTarget": false}]}]}]})JSON";

json* Child(json& o, const std::string& name) {
  for (json& c : o["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

class UpgradeShop : public ::testing::Test {
 protected:
  void Load(int wins = 0, TutorialSteps step = TutorialSteps::End) {
    engine::Analytics::SetConsent(true);
    kittest::StoreConsent(w, true);
    w.prefs().SetInt(Tutorial::kPrefsTutorialSteps, static_cast<int>(step));
    w.prefs().SetInt(GamePanel::kPrefsNoFirst, 1);
    w.prefs().SetInt(GameManager::kPrefsWinningsCounter, wins);
    std::ifstream in(w.contentDir() + "/scenes/Game.json");
    ASSERT_TRUE(in.good());
    json scene = json::parse(in);
    for (json& root : scene["objects"]) {
      if (root.value("name", "") != "UI") continue;
      json* holder = Child(*Child(root, "game panel"), "UpgradeButtonsParent");
      ASSERT_NE(holder, nullptr);
      (*holder)["children"] = json::array({json::parse(kShop)});
    }
    engine::SceneManager::RegisterScene("Game", scene);
    engine::SceneManager::LoadScene("Game");
    testsupport::Frames(w, 30);
    shop = ShopOf();
    ASSERT_NE(shop, nullptr);
  }

  UpgradeButtons* ShopOf() {
    engine::GameObject* g = w.FindByPath(kShopPath);
    return g ? g->GetComponent<UpgradeButtons>() : nullptr;
  }
  UpgradeButton* Button(int i) { return shop->buttons.at(i).get(); }
  std::string Text(int i, const std::string& rel) {
    return w.FindByPath(std::string(kShopPath) + "/" + Button(i)->gameObject().name + "/" + rel)
        ->GetComponent<engine::Text>()
        ->text();
  }
  int Count(const std::string& event) {
    int n = 0;
    for (const auto& e : w.Get<engine::Analytics>().sent()) n += e.name == event;
    return n;
  }
  int Offers() {
    int n = 0;
    for (auto& b : shop->buttons) n += b->byVideo;
    return n;
  }

  engine::World w;
  UpgradeButtons* shop = nullptr;
};

constexpr int kFuel = 0, kEngine = 1, kCoins = 2;

TEST_F(UpgradeShop, CoinPurchaseNeedsTheFullPrice) {
  Load();
  const float cost = Upgrades::Ins()->EngineCost();
  struct Case {
    float coins;
    int level;
  } cases[] = {{cost - 1, 0}, {cost, 1}, {cost + 500, 1}};
  for (const Case& c : cases) {
    Upgrades::SetEngineLevel(0);
    Upgrades::SetCoins(c.coins);
    shop->SetButtons();
    Button(kEngine)->Upgrade();
    EXPECT_EQ(Upgrades::EngineLevel(), c.level) << c.coins;
    EXPECT_FLOAT_EQ(Upgrades::Coins(), c.level ? c.coins - cost : c.coins) << c.coins;
  }
  EXPECT_EQ(Count(UpgradeButtons::kEventForCoins), 2);
  EXPECT_EQ(shop->lastUpgraded, UpgradesEnum::ENGINE);
  EXPECT_EQ(Text(kEngine, "Level"), "Level 1");
}

TEST_F(UpgradeShop, OneVideoOfferWhenNothingIsAffordableAndNotOnTheLastBought) {
  Load();
  Upgrades::SetCoins(0);
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 60; ++i) {
    shop->SetButtons();
    ASSERT_EQ(Offers(), 1);
    for (int p = 0; p < 3; ++p) seen[p] += Button(p)->byVideo;
  }
  for (int p = 0; p < 3; ++p) EXPECT_GT(seen[p], 0) << p;
  // The offered button shows its video face; the others are grey.
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(Button(p)->videoButton->activeSelf(), Button(p)->byVideo);
    EXPECT_EQ(Button(p)->inactive, !Button(p)->byVideo);
  }

  shop->lastUpgraded = UpgradesEnum::MORECOINS;
  for (int i = 0; i < 60; ++i) {
    shop->SetButtons();
    EXPECT_FALSE(Button(kCoins)->byVideo);
  }
}

TEST_F(UpgradeShop, VideoResultUpgradesTheButtonOfItsPlacementOnlyWhileShown) {
  Load();
  Upgrades::SetCoins(0);
  PM::VideoWatched.Invoke(VIDEO::FUEL);
  EXPECT_EQ(Upgrades::FuelLevel(), 1);
  EXPECT_EQ(Upgrades::EngineLevel(), 0);
  EXPECT_EQ(Count(UpgradeButtons::kEventFromVideo), 1);
  PM::VideoWatched.Invoke(VIDEO::REFILL);  // matches no button
  EXPECT_EQ(Upgrades::FuelLevel() + Upgrades::EngineLevel() + Upgrades::CoinsMultiplierLevel(), 1);
  shop->Hide();
  PM::VideoWatched.Invoke(VIDEO::MORECOINS);
  EXPECT_EQ(Upgrades::CoinsMultiplierLevel(), 0);
}

TEST_F(UpgradeShop, CappedButtonShowsMaxAndBuysNothing) {
  Load();
  Upgrades::SetFuelLevel(Upgrades::MaxUpgradeLevel(Upgrades::kKeyFuel));
  Upgrades::SetCoins(1e7f);
  shop->SetButtons();
  EXPECT_EQ(Text(kFuel, "Normal/Price"), "MAX");
  EXPECT_FALSE(Button(kFuel)->videoButton->activeSelf());
  Button(kFuel)->Upgrade();
  EXPECT_FLOAT_EQ(Upgrades::Coins(), 1e7f);
  EXPECT_EQ(Count(UpgradeButtons::kEventForCoins), 0);
}

// Wins are counted from the first look at the shop (start counter 0 here).
TEST_F(UpgradeShop, GoldenFramesAtTheirWinCounts) {
  Load();
  ASSERT_EQ(w.prefs().GetInt(UpgradeButtons::kPrefsStartCounter, -1), 0);
  struct Case {
    int wins;
    bool offered;
  } cases[] = {{1, false}, {2, true}, {2, false}, {3, false}, {5, true}, {9, true}, {9, false}};
  UpgradesEnum first = UpgradesEnum::NONE;
  for (const Case& c : cases) {
    UpgradeButtons::CurrentGoldenFrame = UpgradesEnum::NONE;
    GameManager::SetWinningsCounter(c.wins);
    shop->SetButtons();
    const UpgradesEnum kind = UpgradeButtons::CurrentGoldenFrame;
    EXPECT_EQ(kind != UpgradesEnum::NONE, c.offered) << c.wins;
    if (!c.offered) continue;
    if (c.wins == 2) {
      first = kind;
      EXPECT_TRUE(kind == UpgradesEnum::ENGINE || kind == UpgradesEnum::FUEL);
    } else if (c.wins == 5) {
      EXPECT_EQ(kind, first == UpgradesEnum::ENGINE ? UpgradesEnum::FUEL : UpgradesEnum::ENGINE);
    } else {
      EXPECT_EQ(kind, UpgradesEnum::MORECOINS);
    }
    EXPECT_EQ(Offers(), 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(Button(p)->isGoldenFrame(), Button(p)->upgradeType == kind);
  }
}

TEST_F(UpgradeShop, GoldenFrameVideoGrantsTheRewardOnce) {
  Load();
  GameManager::SetWinningsCounter(9);
  shop->SetButtons();
  ASSERT_EQ(UpgradeButtons::CurrentGoldenFrame, UpgradesEnum::MORECOINS);
  Button(kCoins)->Upgrade();  // asks for the golden-frame video
  EXPECT_EQ(shop->currentKey, Button(kCoins)->key);
  PM::VideoWatched.Invoke(VIDEO::GOLDEN_FRAME);
  EXPECT_EQ(Upgrades::CoinsMultiplierLevel(), UpgradeButtons::kRewardDefault);
  EXPECT_EQ(Count(UpgradeButtons::kEventFromGoldenFrame), 1);
  EXPECT_EQ(UpgradeButtons::CurrentGoldenFrame, UpgradesEnum::NONE);
  EXPECT_FALSE(Button(kCoins)->isGoldenFrame());
}

TEST_F(UpgradeShop, RemoteSwitchesAndReward) {
  FirebaseRemoteConfig::SetOverride(UpgradeButtons::kRemoteEnabled, "false");
  Load(4);
  EXPECT_EQ(w.prefs().GetInt(UpgradeButtons::kPrefsStartCounter, -1), 4);
  for (int wins : {6, 9, 13}) {
    GameManager::SetWinningsCounter(wins);
    shop->SetButtons();
    EXPECT_EQ(UpgradeButtons::CurrentGoldenFrame, UpgradesEnum::NONE) << wins;
  }
  FirebaseRemoteConfig::SetOverride(UpgradeButtons::kRemoteEnabled, "true");
  FirebaseRemoteConfig::SetOverride(UpgradeButtons::kRemoteFirst, "3");
  FirebaseRemoteConfig::SetOverride(UpgradeButtons::kRemoteReward, "7");
  GameManager::SetWinningsCounter(6);
  shop->SetButtons();
  EXPECT_EQ(UpgradeButtons::CurrentGoldenFrame, UpgradesEnum::NONE);
  GameManager::SetWinningsCounter(7);
  shop->SetButtons();
  ASSERT_NE(UpgradeButtons::CurrentGoldenFrame, UpgradesEnum::NONE);
  EXPECT_EQ(Text(kFuel, "GoldenFrame/Reward"), "+7");
}

TEST_F(UpgradeShop, TutorialBuyFuelOnlyTakesFuelAndMovesOn) {
  // The step is set after loading, as the game reaches it after the first drive.
  Load(0, TutorialSteps::FirstDrive);
  Tutorial::SetCurrStep(TutorialSteps::BuyFuel);
  Upgrades::SetCoins(1e6f);
  shop->SetButtons();
  Button(kEngine)->Upgrade();
  EXPECT_EQ(Upgrades::EngineLevel(), 0);
  Button(kFuel)->Upgrade();
  EXPECT_EQ(Upgrades::FuelLevel(), 1);
  EXPECT_EQ(Tutorial::CurrStep(), TutorialSteps::SecondDrive);
}

}  // namespace
