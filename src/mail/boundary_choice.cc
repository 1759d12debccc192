/*
 * Collects which numbered boundary variants the body's lines use up, then names the lowest free
 * one; each line must go through See before Boundary is asked.
 */
#include "mail/boundary_choice.h"

#include "mail/mail_parts.h"

namespace korvaxi {

namespace {

// Eighteen digits: See stops before a nineteenth, so its multiplication cannot overflow 64 bits.
constexpr std::uint64_t kLargestNumber = 999999999999999999ULL;

}  // namespace

void BoundaryChoice::See(std::string_view line_start) {
  if (!line_start.starts_with(kBoundaryDashes) ||
      !line_start.substr(kBoundaryDashes.size()).starts_with(kBoundary))
    return;
  clashed_ = true;
  // "<usual>_12x" begins with the variants 1 and 12: both are taken.
  std::string_view rest = line_start.substr(kBoundaryDashes.size() + kBoundary.size());
  if (rest.size() < 2 || rest[0] != '_' || rest[1] < '1' || rest[1] > '9') return;
  std::uint64_t number = 0;
  for (char ch : rest.substr(1)) {
    if (ch < '0' || ch > '9' || number > kLargestNumber / 10) break;
    number = number * 10 + static_cast<std::uint64_t>(ch - '0');
    taken_.insert(number);
  }
}

std::string BoundaryChoice::Boundary() const {
  if (!clashed_) return std::string(kBoundary);
  std::uint64_t number = 1;
  // The set is in ascending order from 1 up, so the first gap is free: 1, 2, 12 gives 3.
  for (std::uint64_t taken : taken_) {
    if (taken != number) break;
    ++number;
  }
  return std::string(kBoundary) + "_" + std::to_string(number);
}

}  // namespace korvaxi
