/*
 * Splits a single reading of the system clock into local time fields and hundredths.
 */
#include "platform/terminal/time_of_day.h"

#include <chrono>
#include <ctime>

namespace korvaxi::platform {

TimeOfDay CurrentTimeOfDay() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto since_second = now - std::chrono::system_clock::from_time_t(seconds);
  // Whole milliseconds divided by ten, the remainder dropped: 987 ms past the second gives 98.
  int hundredths = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, hundredths};
}

}  // namespace korvaxi::platform
