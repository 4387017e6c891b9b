#include <cstdio>
int main() { std::puts("torbakk"); return 0; }
