// The host's clock: the local time of day.
#pragma once

namespace korvaxi::platform {

/// Hours, minutes, seconds and hundredths of the local time of day.
struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
TimeOfDay CurrentTimeOfDay();

}  // namespace korvaxi::platform
