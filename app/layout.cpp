/*
 * Converts window layouts between JSON text and WindowLayout values. ParseLayout reads the top
 * object and the window through ObjectReader, which refuses members not allowed for that part,
 * checks each value's JSON type and range and keeps only the first failure with its place; each
 * control then goes through ReadControl and ReadSetting, and CheckControls tests names, tab
 * indexes and containers once all are read. WriteLayout builds the text by hand in a fixed member
 * order, writing per kind the same members the key lists allow, so its output parses again. The
 * equality operators compare every member, settings included.
 */
#include "app/layout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace app {
namespace {

using platform::FontValue;
using platform::OleColor;
using platform::Status;

// ---------------------------------------------------------------------------
// Names of kinds and alignments in the data form.

constexpr std::array<std::pair<ControlKind, const char*>, 7> kKindNames = {{
    {ControlKind::Label, "label"},
    {ControlKind::Picture, "picture"},
    {ControlKind::ElBoton, "elboton"},
    {ControlKind::ElFrame, "elframe"},
    {ControlKind::ElCombo, "elcombo"},
    {ControlKind::ElProgress, "elprogress"},
    {ControlKind::Dialog, "dialog"},
}};

constexpr std::array<std::pair<TextAlignment, const char*>, 3> kAlignmentNames = {{
    {TextAlignment::Left, "left"},
    {TextAlignment::Right, "right"},
    {TextAlignment::Center, "center"},
}};

// An enum value missing from the table gives an empty name, which ValueOf never maps back.
template <typename Enum, std::size_t N>
const char* NameOf(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
  for (const auto& [e, name] : names) {
    if (e == value) return name;
  }
  return "";
}

// Matching is exact and case-sensitive, so "Label" is not found.
template <typename Enum, std::size_t N>
std::optional<Enum> ValueOf(const std::array<std::pair<Enum, const char*>, N>& names, const QString& text) {
  for (const auto& [e, name] : names) {
    if (text == QLatin1StringView(name)) return e;
  }
  return std::nullopt;
}

bool IsSkinned(ControlKind kind) {
  return kind == ControlKind::ElBoton || kind == ControlKind::ElFrame || kind == ControlKind::ElCombo ||
         kind == ControlKind::ElProgress;
}

bool CanContain(ControlKind kind) { return kind == ControlKind::ElFrame || kind == ControlKind::ElCombo; }

// The members each part of the form may have.
const QStringList kTopKeys = {QStringLiteral("window"), QStringLiteral("controls")};
const QStringList kWindowKeys = {
    QStringLiteral("name"),    QStringLiteral("frameless"), QStringLiteral("centerOnScreen"),
    QStringLiteral("width"),   QStringLiteral("height"),    QStringLiteral("backColor"),
    QStringLiteral("caption"), QStringLiteral("scaleMode"), QStringLiteral("icon"),
    QStringLiteral("font")};
const QStringList kDialogKeys = {QStringLiteral("name"), QStringLiteral("kind"), QStringLiteral("container")};
const QStringList kPlacedKeys = kDialogKeys + QStringList{QStringLiteral("left"),     QStringLiteral("top"),
                                                         QStringLiteral("width"),    QStringLiteral("height"),
                                                         QStringLiteral("tabIndex"), QStringLiteral("visible"),
                                                         QStringLiteral("enabled")};
const QStringList kLabelKeys =
    kPlacedKeys + QStringList{QStringLiteral("caption"),   QStringLiteral("alignment"), QStringLiteral("transparent"),
                              QStringLiteral("autoSize"),  QStringLiteral("foreColor"), QStringLiteral("backColor"),
                              QStringLiteral("font")};
const QStringList kPictureKeys =
    kPlacedKeys + QStringList{QStringLiteral("autoSize"),    QStringLiteral("autoRedraw"), QStringLiteral("scaleMode"),
                              QStringLiteral("borderStyle"), QStringLiteral("appearance"), QStringLiteral("picture"),
                              QStringLiteral("backColor"),   QStringLiteral("foreColor")};
const QStringList kSkinnedKeys = kPlacedKeys + QStringList{QStringLiteral("settings")};
const QStringList kFontKeys = {QStringLiteral("name"),      QStringLiteral("size"),          QStringLiteral("weight"),
                               QStringLiteral("italic"),    QStringLiteral("underline"),     QStringLiteral("strikethrough"),
                               QStringLiteral("charset")};

// Every kind other than Label, Picture and Dialog gets kSkinnedKeys through the default branch; a
// Dialog may carry only its name, kind and container.
const QStringList& KeysOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return kLabelKeys;
    case ControlKind::Picture: return kPictureKeys;
    case ControlKind::Dialog: return kDialogKeys;
    default: return kSkinnedKeys;
  }
}

// ---------------------------------------------------------------------------
// Reading.

std::optional<OleColor> ParseColor(const QString& text) {
  // Accepts "0x" followed by one to eight hex digits, so the value fits a uint; "0x" alone or nine
  // digits is refused.
  if (!text.startsWith(QLatin1StringView("0x")) || text.size() < 3 || text.size() > 10) return std::nullopt;
  bool ok = false;
  const uint value = text.mid(2).toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return value;
}

// Reads the members of one JSON object, keeping the first failure.
class ObjectReader {
 public:
  // Each accessor below leaves its output untouched when the member is absent, so the defaults of
  // the target struct stay; after a failure reading goes on, but later failures are dropped by
  // Fail.
  ObjectReader(QJsonObject object, QString where) : object_(std::move(object)), where_(std::move(where)) {}

  // Only rejects members outside `allowed`; the types of the allowed ones are checked by the
  // accessors.
  void Only(const QStringList& allowed) {
    for (const QString& key : object_.keys()) {
      if (!allowed.contains(key)) Fail(QStringLiteral("unknown member \"%1\"").arg(key));
    }
  }

  // Presence only; a present member of the wrong type is caught by the accessor that reads it.
  void Require(const char* key) {
    if (!object_.contains(QLatin1StringView(key))) Fail(QStringLiteral("\"%1\" is missing").arg(QLatin1StringView(key)));
  }

  void String(const char* key, QString& out) {
    const QJsonValue v = object_.value(QLatin1StringView(key));
    if (v.isUndefined()) return;
    if (!v.isString()) return Fail(QStringLiteral("\"%1\" must be a string").arg(QLatin1StringView(key)));
    out = v.toString();
  }

  void Bool(const char* key, bool& out) {
    const QJsonValue v = object_.value(QLatin1StringView(key));
    if (v.isUndefined()) return;
    if (!v.isBool()) return Fail(QStringLiteral("\"%1\" must be true or false").arg(QLatin1StringView(key)));
    out = v.toBool();
  }

  template <typename Int>
  void Integer(const char* key, Int& out) {
    const QJsonValue v = object_.value(QLatin1StringView(key));
    if (v.isUndefined()) return;
    // ToInteger refuses non-numbers, fractions and out-of-range values: 3.5 fails, and so does
    // 40000 for a 16-bit Int.
    std::optional<Int> value = ToInteger<Int>(v);
    if (!value) return Fail(QStringLiteral("\"%1\" must be a whole number in range").arg(QLatin1StringView(key)));
    out = *value;
  }

  void Float(const char* key, float& out) {
    const QJsonValue v = object_.value(QLatin1StringView(key));
    if (v.isUndefined()) return;
    if (!v.isDouble()) return Fail(QStringLiteral("\"%1\" must be a number").arg(QLatin1StringView(key)));
    // The double is narrowed to float, so precision beyond float is lost.
    out = static_cast<float>(v.toDouble());
  }

  void Color(const char* key, OleColor& out) {
    std::optional<OleColor> value;
    OptionalColor(key, value);
    // An absent or invalid colour leaves `out` as it was; the invalid case has already been
    // recorded as a failure.
    if (value) out = *value;
  }

  void OptionalColor(const char* key, std::optional<OleColor>& out) {
    const QJsonValue v = object_.value(QLatin1StringView(key));
    if (v.isUndefined()) return;
    // A JSON number is refused; only the quoted hex text counts.
    out = v.isString() ? ParseColor(v.toString()) : std::nullopt;
    if (!out) Fail(QStringLiteral("\"%1\" must be a colour such as \"0x646464\"").arg(QLatin1StringView(key)));
  }

  void OptionalFont(const char* key, std::optional<FontValue>& out) {
    const QJsonValue v = object_.value(QLatin1StringView(key));
    if (v.isUndefined()) return;
    FontValue font;
    // The font is read into a fresh FontValue, so members not given take FontValue's defaults
    // rather than any earlier value; its errors carry this reader's place and the key, e.g.
    // layout, window, "font".
    Merge(ReadFont(v, QStringLiteral("%1, \"%2\"").arg(where_, QLatin1StringView(key)), font));
    // Assigned even when the font had errors; the merged failure in status() is what marks the
    // result as unusable.
    out = font;
  }

  QJsonValue Value(const char* key) const { return object_.value(QLatin1StringView(key)); }
  const QString& where() const { return where_; }

  void Fail(const QString& what) {
    // Only the first failure is kept, prefixed with where_, e.g. layout, window: "name" is
    // missing.
    if (status_.ok()) status_ = Status::Error(QStringLiteral("%1: %2").arg(where_, what));
  }
  void Merge(const Status& status) {
    if (status_.ok() && !status.ok()) status_ = status;
  }
  const Status& status() const { return status_; }

  template <typename Int>
  static std::optional<Int> ToInteger(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // Integral and within Int's range, tested on the double before the cast so the cast never sees
    // a value Int cannot hold.
    if (d != std::floor(d) || d < static_cast<double>(std::numeric_limits<Int>::min()) ||
        d > static_cast<double>(std::numeric_limits<Int>::max())) {
      return std::nullopt;
    }
    return static_cast<Int>(d);
  }

  static Status ReadFont(const QJsonValue& v, const QString& where, FontValue& font) {
    if (!v.isObject()) return Status::Error(QStringLiteral("%1: a font must be an object").arg(where));
    ObjectReader r(v.toObject(), where);
    r.Only(kFontKeys);
    // A font must name its typeface; every other member falls back to FontValue's default.
    r.Require("name");
    r.String("name", font.name);
    r.Float("size", font.size);
    r.Integer("weight", font.weight);
    r.Bool("italic", font.italic);
    r.Bool("underline", font.underline);
    r.Bool("strikethrough", font.strikethrough);
    r.Integer("charset", font.charset);
    return r.status();
  }

 private:
  QJsonObject object_;
  QString where_;
  Status status_ = Status::Ok();
};

Status ReadSetting(const QJsonValue& item, const QString& where, platform::PropertyBag& settings) {
  if (!item.isObject()) return Status::Error(QStringLiteral("%1: a setting must be an object").arg(where));
  const QJsonObject o = item.toObject();
  const QJsonValue name = o.value(QLatin1StringView("name"));
  // Exactly two members: a non-empty string "name" and one more whose key is the value's type,
  // e.g. {"name": "Radius", "int": 8}.
  if (!name.isString() || name.toString().isEmpty() || o.size() != 2) {
    return Status::Error(QStringLiteral("%1: a setting has a \"name\" and one typed value").arg(where));
  }
  const QString key = name.toString();
  const QString at = QStringLiteral("%1, setting \"%2\"").arg(where, key);
  // Names are unique within one control's settings; the second occurrence fails.
  if (settings.Contains(key)) return Status::Error(QStringLiteral("%1: stored twice").arg(at));

  QString type;
  // With exactly two members and one of them "name", this leaves the other key as the type.
  for (const QString& k : o.keys()) {
    if (k != QLatin1StringView("name")) type = k;
  }
  const QJsonValue v = o.value(type);
  QVariant value;
  if (type == QLatin1StringView("int")) {
    if (auto i = ObjectReader::ToInteger<int>(v)) value = *i;
  } else if (type == QLatin1StringView("color")) {
    // Colours are stored as OleColor variants, from the same hex text as colour members.
    if (auto c = v.isString() ? ParseColor(v.toString()) : std::nullopt) value = QVariant::fromValue<OleColor>(*c);
  } else if (type == QLatin1StringView("bool")) {
    if (v.isBool()) value = v.toBool();
  } else if (type == QLatin1StringView("double")) {
    if (v.isDouble()) value = v.toDouble();
  } else if (type == QLatin1StringView("string")) {
    if (v.isString()) value = v.toString();
  } else if (type == QLatin1StringView("font")) {
    FontValue font;
    // Font errors are returned as they are, already carrying the setting's place.
    if (Status s = ObjectReader::ReadFont(v, at, font); !s) return s;
    value = QVariant::fromValue(font);
  } else {
    return Status::Error(QStringLiteral("%1: unknown type \"%2\"").arg(at, type));
  }
  // Each branch leaves `value` invalid when the JSON type does not match, e.g. {"name": "x",
  // "bool": 1}, which lands here.
  if (!value.isValid()) return Status::Error(QStringLiteral("%1: not a valid %2 value").arg(at, type));
  settings.Set(key, value);
  return Status::Ok();
}

Status ReadControl(const QJsonValue& item, int index, const QString& windowName, ControlLayout& c) {
  // Until the name is known, the place names the control by its position, counting from 0.
  const QString where = QStringLiteral("layout %1, control %2").arg(windowName).arg(index);
  if (!item.isObject()) return Status::Error(QStringLiteral("%1: a control must be an object").arg(where));
  const QJsonObject object = item.toObject();
  const QJsonValue name = object.value(QLatin1StringView("name"));
  if (!name.isString() || name.toString().isEmpty()) {
    return Status::Error(QStringLiteral("%1: \"name\" is missing").arg(where));
  }
  c.name = name.toString();
  // From here on errors name the control by its name.
  ObjectReader r(object, QStringLiteral("layout %1, control %2").arg(windowName, c.name));
  // A missing or non-string kind reads as an empty string and is reported as unknown kind "".
  const std::optional<ControlKind> kind = ValueOf(kKindNames, object.value(QLatin1StringView("kind")).toString());
  if (!kind) {
    r.Fail(QStringLiteral("unknown kind \"%1\"").arg(object.value(QLatin1StringView("kind")).toString()));
    return r.status();
  }
  c.kind = *kind;
  // Kind is read first because it picks the allowed keys; the reads below then cover every kind,
  // since members not allowed were already refused and absent ones keep their defaults.
  r.Only(KeysOf(c.kind));
  r.Require("container");
  r.String("container", c.container);
  r.Integer("left", c.left);
  r.Integer("top", c.top);
  r.Integer("width", c.width);
  r.Integer("height", c.height);
  r.Integer("tabIndex", c.tabIndex);
  r.Bool("visible", c.visible);
  r.Bool("enabled", c.enabled);
  r.String("caption", c.caption);
  if (const QJsonValue a = r.Value("alignment"); !a.isUndefined()) {
    // A non-string alignment turns into an empty string and is reported as unknown.
    const std::optional<TextAlignment> alignment = ValueOf(kAlignmentNames, a.toString());
    if (alignment) {
      c.alignment = *alignment;
    } else {
      r.Fail(QStringLiteral("unknown alignment \"%1\"").arg(a.toString()));
    }
  }
  r.Bool("transparent", c.transparent);
  r.Bool("autoSize", c.autoSize);
  r.OptionalColor("foreColor", c.foreColor);
  r.OptionalColor("backColor", c.backColor);
  r.OptionalFont("font", c.font);
  r.Bool("autoRedraw", c.autoRedraw);
  r.Integer("scaleMode", c.scaleMode);
  r.Integer("borderStyle", c.borderStyle);
  r.Integer("appearance", c.appearance);
  r.String("picture", c.picture);
  if (const QJsonValue s = r.Value("settings"); !s.isUndefined()) {
    if (!s.isArray()) {
      r.Fail(QStringLiteral("\"settings\" must be an array"));
    } else {
      // Every setting is read even after one fails; Merge keeps only the first error.
      for (const QJsonValue& setting : s.toArray()) r.Merge(ReadSetting(setting, r.where(), c.settings));
    }
  }
  return r.status();
}

// Names, containers and tab indexes that fit together.
Status CheckControls(const WindowLayout& layout) {
  QSet<QString> names;
  QSet<int> tabs;
  for (const ControlLayout& c : layout.controls) {
    const QString where = QStringLiteral("layout %1, control %2").arg(layout.name, c.name);
    // A control may not share the window's name, which the container check below reads as the
    // window itself.
    if (c.name == layout.name || names.contains(c.name)) {
      return Status::Error(QStringLiteral("%1: the name is used twice").arg(where));
    }
    names.insert(c.name);
    // Only tab indexes of 0 and above must be unique; negative ones may repeat.
    if (c.tabIndex >= 0 && tabs.contains(c.tabIndex)) {
      return Status::Error(QStringLiteral("%1: tab index %2 is used twice").arg(where).arg(c.tabIndex));
    }
    if (c.tabIndex >= 0) tabs.insert(c.tabIndex);
  }
  // Containers are checked in a second pass, so a control may name a frame or list that comes
  // after it.
  for (const ControlLayout& c : layout.controls) {
    if (c.container == layout.name) continue;
    const ControlLayout* container = layout.Find(c.container);
    // The container must be an elframe or elcombo on the same layout, and not the control itself.
    if (container == nullptr || !CanContain(container->kind) || container == &c) {
      return Status::Error(QStringLiteral("layout %1, control %2: \"%3\" is neither the window nor a frame or list on it")
                               .arg(layout.name, c.name, c.container));
    }
  }
  return Status::Ok();
}

// ---------------------------------------------------------------------------
// Writing.

using Members = std::vector<std::pair<const char*, QByteArray>>;

QByteArray Quote(const QString& text) {
  QByteArray out = "\"";
  for (const char ch : text.toUtf8()) {
    const auto u = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          out += "\\u00" + QByteArray::number(u, 16).rightJustified(2, '0');
        } else {
          out += ch;
        }
    }
  }
  return out + '"';
}

QByteArray Bool(bool b) { return b ? "true" : "false"; }
QByteArray Int(std::int64_t i) { return QByteArray::number(static_cast<qlonglong>(i)); }
// Upper-case hex padded to at least six digits: 255 gives "0x0000FF"; longer values keep all their
// digits, which ParseColor accepts up to eight.
QByteArray Color(OleColor c) { return "\"0x" + QByteArray::number(c, 16).toUpper().rightJustified(6, '0') + '"'; }

// The shortest text that reads back as the same value.
template <typename Real>
QByteArray Number(Real value) {
  std::array<char, 64> buffer{};
  // With no format given, std::to_chars writes the shortest text that parses back to the same
  // value of that type, so a float 0.1f is written as 0.1.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "0";
  return QByteArray(buffer.data(), end - buffer.data());
}

// One line with members separated by ", "; used for fonts and settings.
QByteArray InlineObject(const Members& members) {
  QByteArray out = "{";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out += ", ";
    out += Quote(QLatin1StringView(members[i].first)) + ": " + members[i].second;
  }
  return out + '}';
}

// `indent` is the column of the closing brace; members go two spaces further in, each on its own
// line, the last without a comma.
QByteArray Object(const Members& members, int indent) {
  const QByteArray inner(indent + 2, ' ');
  QByteArray out = "{\n";
  for (std::size_t i = 0; i < members.size(); ++i) {
    out += inner + Quote(QLatin1StringView(members[i].first)) + ": " + members[i].second;
    out += i + 1 < members.size() ? ",\n" : "\n";
  }
  return out + QByteArray(indent, ' ') + '}';
}

QByteArray Array(const std::vector<QByteArray>& items, int indent) {
  // An empty list is written as [] on the same line.
  if (items.empty()) return "[]";
  const QByteArray inner(indent + 2, ' ');
  QByteArray out = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += inner + items[i];
    out += i + 1 < items.size() ? ",\n" : "\n";
  }
  return out + QByteArray(indent, ' ') + ']';
}

QByteArray Font(const FontValue& f) {
  return InlineObject({{"name", Quote(f.name)},
                       {"size", Number(f.size)},
                       {"weight", Int(f.weight)},
                       {"italic", Bool(f.italic)},
                       {"underline", Bool(f.underline)},
                       {"strikethrough", Bool(f.strikethrough)},
                       {"charset", Int(f.charset)}});
}

Status WriteSetting(const QString& name, const QVariant& value, const QString& where, QByteArray& out) {
  const QMetaType type = value.metaType();
  std::pair<const char*, QByteArray> typed;
  // Each stored type picks a key ReadSetting reads back; a float goes under "double" and so comes
  // back as a double.
  if (type == QMetaType::fromType<int>()) {
    typed = {"int", Int(value.toInt())};
  } else if (type == QMetaType::fromType<uint>()) {
    // Any uint value is written under "color".
    typed = {"color", Color(value.toUInt())};
  } else if (type == QMetaType::fromType<bool>()) {
    typed = {"bool", Bool(value.toBool())};
  } else if (type == QMetaType::fromType<double>()) {
    typed = {"double", Number(value.toDouble())};
  } else if (type == QMetaType::fromType<float>()) {
    typed = {"double", Number(value.toFloat())};
  } else if (type == QMetaType::fromType<QString>()) {
    typed = {"string", Quote(value.toString())};
  } else if (type == QMetaType::fromType<FontValue>()) {
    typed = {"font", Font(value.value<FontValue>())};
  } else {
    return Status::Error(QStringLiteral("%1, setting \"%2\": a value of type %3 cannot be written")
                             .arg(where, name, QLatin1StringView(type.name())));
  }
  out = InlineObject({{"name", Quote(name)}, typed});
  return Status::Ok();
}

Status WriteControl(const ControlLayout& c, const QString& windowName, QByteArray& out) {
  // Members are written per kind in the same sets KeysOf allows, so the text parses again; a
  // Dialog gets only name, kind and container.
  Members m = {{"name", Quote(c.name)},
               {"kind", Quote(QLatin1StringView(NameOf(kKindNames, c.kind)))},
               {"container", Quote(c.container)}};
  if (c.kind != ControlKind::Dialog) {
    m.insert(m.end(), {{"left", Int(c.left)},
                       {"top", Int(c.top)},
                       {"width", Int(c.width)},
                       {"height", Int(c.height)},
                       {"tabIndex", Int(c.tabIndex)},
                       {"visible", Bool(c.visible)},
                       {"enabled", Bool(c.enabled)}});
  }
  if (c.kind == ControlKind::Label) {
    m.insert(m.end(), {{"caption", Quote(c.caption)},
                       {"alignment", Quote(QLatin1StringView(NameOf(kAlignmentNames, c.alignment)))},
                       {"transparent", Bool(c.transparent)},
                       {"autoSize", Bool(c.autoSize)}});
    // Optional colours and font are written only when set, so their absence survives a round trip;
    // the picture path is always written.
    if (c.foreColor) m.emplace_back("foreColor", Color(*c.foreColor));
    if (c.backColor) m.emplace_back("backColor", Color(*c.backColor));
    if (c.font) m.emplace_back("font", Font(*c.font));
  } else if (c.kind == ControlKind::Picture) {
    m.insert(m.end(), {{"autoSize", Bool(c.autoSize)},
                       {"autoRedraw", Bool(c.autoRedraw)},
                       {"scaleMode", Int(c.scaleMode)},
                       {"borderStyle", Int(c.borderStyle)},
                       {"appearance", Int(c.appearance)}});
    if (c.backColor) m.emplace_back("backColor", Color(*c.backColor));
    if (c.foreColor) m.emplace_back("foreColor", Color(*c.foreColor));
    m.emplace_back("picture", Quote(c.picture));
  } else if (IsSkinned(c.kind)) {
    const QString where = QStringLiteral("layout %1, control %2").arg(windowName, c.name);
    std::vector<QByteArray> settings;
    for (const QString& name : c.settings.Names()) {
      QByteArray item;
      // Settings are written in Names() order, and one value of an unwritable type fails the whole
      // control.
      if (Status s = WriteSetting(name, c.settings.ReadProperty(name, {}), where, item); !s) return s;
      settings.push_back(item);
    }
    // Indent 6 places the items inside the control object, which sits at indent 4 in the controls
    // array.
    m.emplace_back("settings", Array(settings, 6));
  }
  out = Object(m, 4);
  return Status::Ok();
}

bool SameSettings(const platform::PropertyBag& a, const platform::PropertyBag& b) {
  // Both bags must list the same names; then each value must match in type as well as value, so
  // int 1 and double 1.0 differ.
  if (a.Names() != b.Names()) return false;
  for (const QString& name : a.Names()) {
    const QVariant x = a.ReadProperty(name, {});
    const QVariant y = b.ReadProperty(name, {});
    if (x.metaType() != y.metaType()) return false;
    // FontValue values are compared with FontValue's own operator rather than through QVariant.
    if (x.metaType() == QMetaType::fromType<FontValue>()) {
      if (x.value<FontValue>() != y.value<FontValue>()) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// Every member except settings, which SameSettings compares; the same order on both sides makes
// the tuple comparison go member by member.
auto PlainMembers(const ControlLayout& c) {
  return std::tie(c.name, c.kind, c.container, c.left, c.top, c.width, c.height, c.tabIndex, c.visible, c.enabled,
                  c.caption, c.alignment, c.transparent, c.autoSize, c.foreColor, c.backColor, c.font, c.autoRedraw,
                  c.scaleMode, c.borderStyle, c.appearance, c.picture);
}

auto PlainMembers(const WindowLayout& w) {
  // `controls` compares the vectors element by element with the ControlLayout operator==.
  return std::tie(w.name, w.frameless, w.centerOnScreen, w.width, w.height, w.backColor, w.caption, w.scaleMode,
                  w.icon, w.font, w.controls);
}

}  // namespace

QRect ControlLayout::PixelRect() const {
  return QRect(left / kLayoutTwipsPerPixel, top / kLayoutTwipsPerPixel, width / kLayoutTwipsPerPixel,
               height / kLayoutTwipsPerPixel);
}

QSize WindowLayout::PixelSize() const { return QSize(width / kLayoutTwipsPerPixel, height / kLayoutTwipsPerPixel); }

// Returns the first control with that name, or nullptr; the pointer is into `controls` and is
// invalid once the vector changes.
const ControlLayout* WindowLayout::Find(const QString& controlName) const {
  for (const ControlLayout& c : controls) {
    if (c.name == controlName) return &c;
  }
  return nullptr;
}

bool operator==(const ControlLayout& a, const ControlLayout& b) {
  return PlainMembers(a) == PlainMembers(b) && SameSettings(a.settings, b.settings);
}

bool operator==(const WindowLayout& a, const WindowLayout& b) { return PlainMembers(a) == PlainMembers(b); }

platform::Status ParseLayout(const QByteArray& json, WindowLayout& layout) {
  // Reset first so nothing from a previous layout remains; on failure `layout` keeps whatever was
  // read before the error.
  layout = WindowLayout{};
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) {
    return Status::Error(QStringLiteral("layout: %1 at offset %2").arg(error.errorString()).arg(error.offset));
  }
  if (!document.isObject()) return Status::Error(QStringLiteral("layout: not a JSON object"));
  const QJsonObject top = document.object();

  ObjectReader t(top, QStringLiteral("layout"));
  t.Only(kTopKeys);
  t.Require("window");
  t.Require("controls");
  // Stops before reading "window" when a top member is missing or unknown.
  if (!t.status()) return t.status();
  if (!top.value(QLatin1StringView("window")).isObject()) {
    return Status::Error(QStringLiteral("layout: \"window\" must be an object"));
  }

  ObjectReader w(top.value(QLatin1StringView("window")).toObject(), QStringLiteral("layout, window"));
  w.Only(kWindowKeys);
  w.Require("name");
  w.String("name", layout.name);
  // Tested only while reading has succeeded, so a missing name is reported as missing rather than
  // empty.
  if (w.status() && layout.name.isEmpty()) w.Fail(QStringLiteral("\"name\" is empty"));
  w.Bool("frameless", layout.frameless);
  w.Bool("centerOnScreen", layout.centerOnScreen);
  w.Integer("width", layout.width);
  w.Integer("height", layout.height);
  // Unlike a control's colours, the window colour is not optional: when absent it keeps the
  // WindowLayout default.
  w.Color("backColor", layout.backColor);
  w.String("caption", layout.caption);
  w.Integer("scaleMode", layout.scaleMode);
  w.String("icon", layout.icon);
  w.OptionalFont("font", layout.font);
  if (!w.status()) return w.status();

  const QJsonValue controls = top.value(QLatin1StringView("controls"));
  if (!controls.isArray()) return Status::Error(QStringLiteral("layout %1: \"controls\" must be an array").arg(layout.name));
  int index = 0;
  for (const QJsonValue& item : controls.toArray()) {
    ControlLayout control;
    // The first control that fails stops parsing; controls read before it stay in `layout`.
    if (Status s = ReadControl(item, index++, layout.name, control); !s) return s;
    layout.controls.push_back(std::move(control));
  }
  // Cross-control checks run only once every control has been read.
  return CheckControls(layout);
}

platform::Status LoadLayout(const QString& path, WindowLayout& layout) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return Status::Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
  }
  const Status status = ParseLayout(file.readAll(), layout);
  if (!status) return Status::Error(QStringLiteral("%1: %2").arg(path, status.message()));
  return Status::Ok();
}

platform::Status WriteLayout(const WindowLayout& layout, QByteArray& json) {
  Members window = {{"name", Quote(layout.name)},
                    {"frameless", Bool(layout.frameless)},
                    {"centerOnScreen", Bool(layout.centerOnScreen)},
                    {"width", Int(layout.width)},
                    {"height", Int(layout.height)},
                    {"backColor", Color(layout.backColor)},
                    {"caption", Quote(layout.caption)},
                    {"scaleMode", Int(layout.scaleMode)},
                    {"icon", Quote(layout.icon)}};
  if (layout.font) window.emplace_back("font", Font(*layout.font));

  std::vector<QByteArray> controls;
  for (const ControlLayout& c : layout.controls) {
    QByteArray item;
    if (Status s = WriteControl(c, layout.name, item); !s) return s;
    controls.push_back(item);
  }
  // `json` is assigned only here, so it stays as it was when a setting cannot be written; the text
  // ends with a newline.
  json = Object({{"window", Object(window, 2)}, {"controls", Array(controls, 2)}}, 0) + '\n';
  return Status::Ok();
}

}  // namespace app
