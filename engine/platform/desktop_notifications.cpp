/*
 * Keeps a notification schedule in memory, mirrors it to a JSON file and shows due entries by
 * launching notify-send. Construction loads the file, and changes to channels or entries save it
 * again. Tick takes the due entries out, saves, then launches one process for each until a launch
 * fails. Reminders survive a restart this way, but they appear only when something calls Tick.
 */
#include "engine/platform/desktop_notifications.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "engine/log/log.h"
#include "engine/platform/process_launcher.h"

namespace engine {

namespace fs = std::filesystem;

DesktopNotifications::DesktopNotifications(std::string dataDir) {
  // An empty folder leaves the path empty, which makes Load and Save do nothing: the schedule then
  // lasts for this run only.
  if (!dataDir.empty()) path_ = (fs::path(dataDir) / "notifications.json").string();
  Load();
}

void DesktopNotifications::Load() {
  if (path_.empty() || !fs::exists(path_)) return;
  std::ifstream in(path_);
  try {
    schedule_.FromJson(nlohmann::json::parse(in));
  } catch (const nlohmann::json::exception& e) {
    // A damaged schedule only loses reminders; start empty and overwrite it.
    Log::Error("{}: unreadable notification schedule ({}); starting with none", path_, e.what());
    // Parsing may have filled part of the schedule before it threw, so the whole object is
    // replaced.
    schedule_ = NotificationSchedule{};
  }
}

void DesktopNotifications::Save() const {
  if (path_.empty()) return;
  std::error_code ec;
  fs::create_directories(fs::path(path_).parent_path(), ec);
  // The temporary file sits in the same folder because a rename across file systems would fail.
  // The inner block closes it before the rename.
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << schedule_.ToJson().dump(1) << "\n";
    if (!out) {
      Log::Error("{}: cannot write the notification schedule", tmp);
      // Leaving here keeps the previous schedule file as it was.
      return;
    }
  }
  fs::rename(tmp, path_, ec);  // atomic: never a half-written schedule
  if (ec) Log::Error("{}: cannot replace the notification schedule: {}", path_, ec.message());
}

void DesktopNotifications::RegisterChannel(const std::string& id, const std::string& name,
                                           NotificationImportance importance,
                                           const std::string& description) {
  schedule_.SetChannel({id, name, importance, description});
  Save();
}

void DesktopNotifications::Schedule(const std::string& id, const std::string& title, const std::string& text,
                                    const std::string& smallIcon, WallClock::TimePoint fireTimeUtc) {
  schedule_.Add({id, title, text, smallIcon, WallClock::ToUnixSeconds(fireTimeUtc)});
  Save();
}

void DesktopNotifications::CancelAll() {
  schedule_.Clear();
  Save();
}

std::vector<std::string> DesktopNotifications::NotifySendArgs(const ScheduledNotification& n,
                                                              const NotificationChannel* channel) {
  std::vector<std::string> args{"notify-send", "--app-name=Torbakk"};
  // An entry whose channel is not registered is shown with default importance.
  const auto importance = channel ? channel->importance : NotificationImportance::Default;
  // "critical" would pin a reminder on screen until dismissed; high importance stays normal.
  args.push_back(importance <= NotificationImportance::Low ? "--urgency=low" : "--urgency=normal");
  // Only plain icon names pass: "bell_2" is used, while "bell.png" or a path is left out and the
  // notification appears without an icon.
  bool iconOk = !n.smallIcon.empty();
  for (char c : n.smallIcon)
    iconOk = iconOk && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
  if (iconOk) args.push_back("--icon=" + n.smallIcon);
  args.push_back("--");  // title and text are never options
  args.push_back(n.title);
  args.push_back(n.text);
  return args;
}

void DesktopNotifications::Tick(WallClock::TimePoint now) {
  // Done before the early return, so processes from earlier ticks are collected even when nothing
  // is due.
  ProcessLauncher::ReapFinished();
  auto due = schedule_.TakeDue(WallClock::ToUnixSeconds(now));
  if (due.empty()) return;
  // Saved before launching: a crash in the loop may lose a reminder, but it will not show again
  // after a restart.
  Save();
  for (auto& n : due) {
    // After one failed launch the remaining entries are skipped. They have already left the
    // schedule, so they are not tried again later.
    if (notifierMissing_) continue;
    std::string why;
    if (!ProcessLauncher::Launch(NotifySendArgs(n, schedule_.FindChannel(n.id)), &why)) {
      Log::Info("notifications: cannot show '{}' ({}); desktop notifications are off", n.title, why);
      notifierMissing_ = true;
    }
  }
}

}  // namespace engine
