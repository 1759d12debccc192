// What each CONVCHAR value asks of the message, in one table: the header's charset lines,
// the text part's header and the treatment of the body's lines all read it from here.
#pragma once

#include "config/settings.h"

namespace korvaxi {

/// How the body's lines are treated.
enum class BodyTreatment { kBoundaries, kIso, kCopy, kAsciiFrom437, kAsciiFromIso };

/// When XP's own line "CHARSET: ISO1" is written for the text.
enum class Iso1Line {
  kAlways,        ///< the text is converted to ISO-8859-1
  kWhenDeclared,  ///< the text is copied, and the message declared ISO-8859-1 already
  kNever,
};

/// What one CONVCHAR value means for the message.
struct ConversionRules {
  bool keeps_x_charset_line;  ///< an "X-Charset: ISO-8859-1" header line stays
  Iso1Line iso1_line;
  bool ascii_text;               ///< the text part is 7-bit ASCII (else ISO-8859-1, 8 bit)
  BodyTreatment body;            ///< the body's treatment as the message is written
  BodyTreatment body_when_iso1;  ///< the same for a message that declared ISO-8859-1
};

/// The rules of `conversion`: the one switch over its values, so that the compiler names
/// this place when a value is added.
constexpr ConversionRules RulesOf(CharConversion conversion) {
  switch (conversion) {
    case CharConversion::kNo:
      return {true, Iso1Line::kWhenDeclared, false, BodyTreatment::kCopy, BodyTreatment::kCopy};
    case CharConversion::kIso:
      return {false, Iso1Line::kAlways, false, BodyTreatment::kIso, BodyTreatment::kCopy};
    case CharConversion::kYes:
      return {false, Iso1Line::kNever, true, BodyTreatment::kAsciiFrom437,
              BodyTreatment::kAsciiFromIso};
    case CharConversion::kOther:
      break;
  }
  return {false, Iso1Line::kNever, false, BodyTreatment::kCopy, BodyTreatment::kCopy};
}

}  // namespace korvaxi
