/*
 * Converts stored setting values held in QVariants to the integer, colour, boolean, float, text
 * and font types of control properties, and reports failures as Status errors. The numeric
 * conversions share AsNumber, which turns integers, floats, booleans and numeric strings into one
 * double that is then rounded and range-checked. The Read* functions fetch a setting from a
 * PropertyBag with its default in stored form, convert it, and let Named put the setting's name in
 * front of any error.
 */
#include "platform/property_convert.h"

#include <QLocale>
#include <cfloat>
#include <cmath>

namespace platform {
namespace {

// Each bound is exactly representable as a double, so comparisons with rounded values are exact.
constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;
constexpr double kUInt32Max = 4294967295.0;

// Describes a value inside error messages: strings in quotes, fonts and empty values in words,
// anything else by QVariant's own text.
QString Shown(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<FontValue>()) return QStringLiteral("a font");
  if (!value.isValid()) return QStringLiteral("no value");
  if (value.metaType().id() == QMetaType::QString) return QLatin1Char('"') + value.toString() + QLatin1Char('"');
  return value.toString();
}

Status NotA(const QVariant& value, const char* what) {
  return Status::Error(Shown(value) + QStringLiteral(" is not ") + QLatin1String(what));
}

Status OutOfRange(const QVariant& value, const char* what) {
  return Status::Error(Shown(value) + QStringLiteral(" is out of range for ") + QLatin1String(what));
}

bool IsIntegerType(int id) {
  switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

bool IsFloatType(int id) { return id == QMetaType::Double || id == QMetaType::Float; }

// The value as a number: integers exactly (as far as a double holds them),
// floats as they are, true -1, false 0, numeric strings parsed (C locale,
// blanks around allowed).
bool AsNumber(const QVariant& value, double* out) {
  const int id = value.metaType().id();
  if (IsIntegerType(id)) {
    // Unsigned 64-bit types go through toULongLong, so values above the signed maximum do not turn
    // negative.
    if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
      *out = static_cast<double>(value.toULongLong());
    } else {
      *out = static_cast<double>(value.toLongLong());
    }
    return true;
  }
  if (IsFloatType(id)) {
    *out = value.toDouble();
    // NaN compares false with every bound, so it would slip past the range checks in the callers.
    return !std::isnan(*out);
  }
  if (id == QMetaType::Bool) {
    *out = value.toBool() ? -1.0 : 0.0;
    return true;
  }
  if (id == QMetaType::QString) {
    bool ok = false;
    // Parsed in the C locale after trimming, so " 1.5 " reads as 1.5 whatever the user's locale.
    const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    if (!ok || std::isnan(d)) return false;
    *out = d;
    return true;
  }
  return false;
}

// An error gains the setting's name, e.g. Stored setting "Width": "abc" is not a number.
Status Named(const QString& name, Status status) {
  if (status.ok()) return status;
  return Status::Error(QStringLiteral("Stored setting \"") + name + QStringLiteral("\": ") + status.message());
}

}  // namespace

Status ToInt32(const QVariant& value, std::int32_t* out) {
  double d = 0.0;
  if (!AsNumber(value, &d)) return NotA(value, "a number");
  // Rounding happens before the range check, so 2147483647.4 passes as 2147483647 while
  // 2147483647.5 becomes 2147483648 and fails; infinity fails too.
  const double rounded = std::nearbyint(d);  // the default rounding mode: to nearest, ties to even
  if (rounded < kInt32Min || rounded > kInt32Max) return OutOfRange(value, "a 32-bit integer");
  *out = static_cast<std::int32_t>(rounded);
  return Status::Ok();
}

Status ToColor(const QVariant& value, OleColor* out) {
  double d = 0.0;
  if (!AsNumber(value, &d)) return NotA(value, "a colour");
  const double rounded = std::nearbyint(d);
  // Accepts the signed minimum up to the unsigned maximum of 32 bits; negative values pass through
  // int32 before becoming an OleColor.
  if (rounded < kInt32Min || rounded > kUInt32Max) return OutOfRange(value, "a colour");
  *out = rounded < 0 ? static_cast<OleColor>(static_cast<std::int32_t>(rounded))
                     : static_cast<OleColor>(rounded);
  return Status::Ok();
}

Status ToBool(const QVariant& value, bool* out) {
  // The words true and false, trimmed and in any case, are tried first; other strings such as "1"
  // fall through to number parsing, so "yes" is an error and any nonzero number, 0.5 included, is
  // true.
  if (value.metaType().id() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
      *out = true;
      return Status::Ok();
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
      *out = false;
      return Status::Ok();
    }
  }
  double d = 0.0;
  if (!AsNumber(value, &d)) return NotA(value, "a boolean");
  *out = d != 0.0;
  return Status::Ok();
}

Status ToFloat(const QVariant& value, float* out) {
  double d = 0.0;
  if (!AsNumber(value, &d)) return NotA(value, "a number");
  // Values larger in size than FLT_MAX, infinity included, are refused because converting them to
  // float would overflow.
  if (std::isinf(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return OutOfRange(value, "a 32-bit float");
  *out = static_cast<float>(d);
  return Status::Ok();
}

Status ToText(const QVariant& value, QString* out) {
  const int id = value.metaType().id();
  // Strings stay as stored, numbers take QVariant's text, booleans become True or False; an empty
  // value or a font is an error.
  if (id == QMetaType::QString) {
    *out = value.toString();
  } else if (id == QMetaType::Bool) {
    *out = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  } else if (IsIntegerType(id) || IsFloatType(id)) {
    *out = value.toString();
  } else {
    return NotA(value, "a text");
  }
  return Status::Ok();
}

Status ToFont(const QVariant& value, FontValue* out) {
  if (value.metaType() != QMetaType::fromType<FontValue>()) return NotA(value, "a font");
  *out = value.value<FontValue>();
  return Status::Ok();
}

Status ReadInt32(const PropertyBag& bag, const QString& name, const QVariant& defaultValue, std::int32_t* out) {
  return Named(name, ToInt32(bag.ReadProperty(name, defaultValue), out));
}

// The default goes through ColorVariant, so it is converted exactly as a stored colour would be.
Status ReadColor(const PropertyBag& bag, const QString& name, OleColor defaultValue, OleColor* out) {
  return Named(name, ToColor(bag.ReadProperty(name, ColorVariant(defaultValue)), out));
}

Status ReadBool(const PropertyBag& bag, const QString& name, bool defaultValue, bool* out) {
  return Named(name, ToBool(bag.ReadProperty(name, defaultValue), out));
}

Status ReadFloat(const PropertyBag& bag, const QString& name, const QVariant& defaultValue, float* out) {
  return Named(name, ToFloat(bag.ReadProperty(name, defaultValue), out));
}

Status ReadText(const PropertyBag& bag, const QString& name, const QString& defaultValue, QString* out) {
  return Named(name, ToText(bag.ReadProperty(name, defaultValue), out));
}

Status ReadFont(const PropertyBag& bag, const QString& name, const FontValue& defaultValue, FontValue* out) {
  return Named(name, ToFont(bag.ReadProperty(name, FontVariant(defaultValue)), out));
}

// The int32 cast stores colours above the signed maximum as negative numbers, which ToColor
// accepts back.
QVariant ColorVariant(OleColor color) { return QVariant(static_cast<std::int32_t>(color)); }

QVariant FontVariant(const FontValue& font) { return QVariant::fromValue(font); }

// For example, 10.123456 becomes 101234.56, rounds to 101235 and yields 10.1235.
QVariant FixedPointSize(double points) { return QVariant(std::round(points * 10000.0) / 10000.0); }

}  // namespace platform
