#pragma once
// Stored settings converted to the types of the controls' properties.
//
// A stored value may be a number (any integer type, float or double), a bool,
// a QString or a platform::FontValue. Conversions:
//   - 32-bit integer: numbers rounded to the nearest integer, ties to even;
//     true is -1, false 0; a string that reads as a number converts like the
//     number. Out of the signed 32-bit range: a range error.
//   - colour: like the 32-bit integer, but both the signed and the unsigned
//     form of a 32-bit value are taken (0x80000008 may be stored as
//     2147483656 or as -2147483640); colours are written in the signed form.
//   - boolean: any number other than 0 is true; strings "True"/"False" (any
//     case) or a number.
//   - 32-bit float: numbers; true -1, false 0; numeric strings. Beyond the
//     float range: a range error.
//   - text: strings; numbers in their shortest form; booleans as "True" and
//     "False".
//   - font: only a stored font.
// Anything else (a font where a number is wanted, a word where a number is
// wanted, an empty value) is an error. The Read* functions read a setting
// with its default from the bag, convert it and name the setting in the
// error; the output is written only on success.

#include <QString>
#include <QVariant>
#include <cstdint>

#include "platform/font_value.h"
#include "platform/ole_color.h"
#include "platform/property_bag.h"
#include "platform/status.h"

namespace platform {

Status ToInt32(const QVariant& value, std::int32_t* out);
Status ToColor(const QVariant& value, OleColor* out);
Status ToBool(const QVariant& value, bool* out);
Status ToFloat(const QVariant& value, float* out);
Status ToText(const QVariant& value, QString* out);
Status ToFont(const QVariant& value, FontValue* out);

Status ReadInt32(const PropertyBag& bag, const QString& name, const QVariant& defaultValue, std::int32_t* out);
Status ReadColor(const PropertyBag& bag, const QString& name, OleColor defaultValue, OleColor* out);
Status ReadBool(const PropertyBag& bag, const QString& name, bool defaultValue, bool* out);
Status ReadFloat(const PropertyBag& bag, const QString& name, const QVariant& defaultValue, float* out);
Status ReadText(const PropertyBag& bag, const QString& name, const QString& defaultValue, QString* out);
Status ReadFont(const PropertyBag& bag, const QString& name, const FontValue& defaultValue, FontValue* out);

// The stored form of a colour: a signed 32-bit integer.
QVariant ColorVariant(OleColor color);

// The stored form of a font: a FontValue in a QVariant.
QVariant FontVariant(const FontValue& font);

// A size in points as the default of a stored font size: a fixed-point number
// with four decimal places (held as a double).
QVariant FixedPointSize(double points);

}  // namespace platform
