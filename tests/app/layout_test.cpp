/*
 * Checks that the layout JSON files shipped as resources load into WindowLayout and ControlLayout
 * values and write back unchanged. It also checks their window settings, control places, labels,
 * picture surfaces and stored per-instance settings against tables of expected values. Hand-built
 * layouts show that every kind, value type and awkward value survives a write and a read, and that
 * the comparison operator notices changed values and types. Further cases cover a float setting
 * written as a double, a value type the writer refuses, malformed documents rejected with messages
 * that name the control or member, and a missing file reported with its path.
 */
#include "app/layout.h"

#include <QFile>
#include <gtest/gtest.h>
#include "tests/support/file_contents.h"

namespace {

using app::ControlKind;
using app::ControlLayout;
using app::TextAlignment;
using app::WindowLayout;
using platform::FontValue;

// Records a failed load as a non-fatal expectation and still returns the layout, so the table
// loops go on and report each row's mismatches.
WindowLayout Load(const QString& path) {
  WindowLayout layout;
  const platform::Status status = app::LoadLayout(path, layout);
  EXPECT_TRUE(status.ok()) << status.message().toStdString();
  return layout;
}

const ControlLayout& Control(const WindowLayout& layout, const char* name) {
  // A default control that outlives the call, so a reference can still be returned when the name
  // is not found; the row then fails on its fields rather than crashing.
  static const ControlLayout missing;
  const ControlLayout* c = layout.Find(QLatin1StringView(name));
  EXPECT_NE(c, nullptr) << name;
  return c != nullptr ? *c : missing;
}

// Builds the font the tables expect, with its three flags false and the charset defaulting to 0,
// so the rows give only the name, size, weight and, for one font, the charset.
FontValue Font(const char* name, float size, std::int16_t weight, std::int16_t charset = 0) {
  return FontValue{QLatin1StringView(name).toString(), size, weight, false, false, false, charset};
}

TEST(Layout, ResourceFilesReadAndWriteBackByteForByte) {
  // Runs each step for both resource layouts; SCOPED_TRACE names the file in any failure.
  for (const QString& path : {app::kMainLayoutPath, app::kProcessLayoutPath}) {
    SCOPED_TRACE(path.toStdString());
    const QByteArray file = ReadAll(path);
    ASSERT_FALSE(file.isEmpty());
    WindowLayout layout;
    ASSERT_TRUE(app::ParseLayout(file, layout).ok());
    QByteArray written;
    ASSERT_TRUE(app::WriteLayout(layout, written).ok());
    // Byte equality means the writer must reproduce the resource's exact formatting and member
    // order, not just equivalent JSON.
    EXPECT_EQ(written, file);
    WindowLayout again;
    ASSERT_TRUE(app::ParseLayout(written, again).ok());
    // Parsing the written bytes must give a layout equal to the first parse, so nothing is lost or
    // altered between reading and writing.
    EXPECT_TRUE(again == layout);
  }
}

TEST(Layout, WindowSettings) {
  struct Row {
    QString path;
    QString name;
    QSize pixels;
    QString caption;
    std::int16_t scaleMode;
    std::size_t controls;
  };
  // Pixel sizes are the expected values; the twips checks below multiply them by 15, so main is
  // 12300 by 10665 twips and process is 4680 by 1065.
  const Row rows[] = {
      {app::kMainLayoutPath, QStringLiteral("main"), {820, 711}, QString(), app::kScalePixels, 13},
      {app::kProcessLayoutPath, QStringLiteral("process"), {312, 71}, QStringLiteral("Form1"), app::kScaleTwips, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    const WindowLayout layout = Load(row.path);
    EXPECT_EQ(layout.name, row.name);
    EXPECT_TRUE(layout.frameless);
    EXPECT_TRUE(layout.centerOnScreen);
    EXPECT_EQ(layout.PixelSize(), row.pixels);
    // Width and height are kept in twips, and PixelSize divides them by 15; a size that is not a
    // multiple of 15 would fail one of these checks.
    EXPECT_EQ(layout.width, row.pixels.width() * 15);
    EXPECT_EQ(layout.height, row.pixels.height() * 15);
    EXPECT_EQ(layout.backColor, 0x646464u);
    EXPECT_EQ(layout.caption, row.caption);
    EXPECT_EQ(layout.scaleMode, row.scaleMode);
    EXPECT_EQ(layout.icon, QStringLiteral(":/orvanel/orvanel.ico"));
    // Neither window stores its own font; the labels carry theirs.
    EXPECT_FALSE(layout.font.has_value());
    EXPECT_EQ(layout.controls.size(), row.controls);
  }
}

TEST(Layout, ControlsPlacesSizesAndTabOrder) {
  struct Row {
    QString path;
    const char* name;
    ControlKind kind;
    const char* container;
    QRect pixels;
    int tabIndex;
  };
  const QString main = app::kMainLayoutPath;
  const QString process = app::kProcessLayoutPath;
  // One row per control, in the order of their tab indexes; the dialog has no place and a tab
  // index of -1. Containers nest: Picture1 and Picture2 sit in elframe1, which sits in elframe2,
  // and Picture1 is larger than the frame that holds it.
  const Row rows[] = {
      {main, "Label1", ControlKind::Label, "main", {13, 8, 775, 19}, 0},
      {main, "Label2", ControlKind::Label, "main", {796, 8, 11, 14}, 1},
      {main, "elboton1", ControlKind::ElBoton, "main", {692, 675, 117, 24}, 2},
      {main, "elframe2", ControlKind::ElFrame, "main", {11, 29, 798, 638}, 3},
      {main, "elframe1", ControlKind::ElFrame, "elframe2", {9, 8, 780, 621}, 4},
      {main, "Picture1", ControlKind::Picture, "elframe1", {0, 0, 1024, 1024}, 5},
      {main, "elboton2", ControlKind::ElBoton, "main", {569, 675, 117, 24}, 6},
      {main, "elcombo1", ControlKind::ElCombo, "main", {80, 677, 185, 20}, 7},
      {main, "Label3", ControlKind::Label, "main", {13, 678, 67, 19}, 8},
      {main, "Picture2", ControlKind::Picture, "elframe1", {1, 1, 526, 389}, 9},
      {main, "Source_Buffer", ControlKind::Picture, "main", {12, 697, 526, 389}, 10},
      {main, "Temp_Buffer", ControlKind::Picture, "main", {300, 699, 526, 389}, 11},
      {main, "CM", ControlKind::Dialog, "main", {0, 0, 0, 0}, -1},
      {process, "Label1", ControlKind::Label, "process", {30, 7, 253, 19}, 0},
      {process, "elprogress1", ControlKind::ElProgress, "process", {8, 26, 296, 24}, 1},
      {process, "Label2", ControlKind::Label, "process", {30, 54, 253, 12}, 2},
  };
  // Both layouts are loaded once; the row's path picks which one to search.
  WindowLayout layouts[] = {Load(main), Load(process)};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ControlLayout& c = Control(layouts[row.path == main ? 0 : 1], row.name);
    EXPECT_EQ(c.kind, row.kind);
    EXPECT_EQ(c.container, QLatin1StringView(row.container));
    // For main's Label1 the rect 13, 8, 775, 19 must match stored twips of 195, 120, 11625 and
    // 285.
    EXPECT_EQ(c.PixelRect(), row.pixels);
    // Held in twips, whole pixels at 15 to the pixel.
    EXPECT_EQ(QRect(c.left, c.top, c.width, c.height),
              QRect(row.pixels.x() * 15, row.pixels.y() * 15, row.pixels.width() * 15, row.pixels.height() * 15));
    EXPECT_EQ(c.tabIndex, row.tabIndex);
  }
}

TEST(Layout, Labels) {
  struct Row {
    QString path;
    const char* name;
    QString caption;
    platform::OleColor foreColor;
    TextAlignment alignment;
    FontValue font;
  };
  // Label2 is the only label with a charset other than 0 and the only one with weight 500; Label3
  // is the only one at 9 points.
  const Row rows[] = {
      {app::kMainLayoutPath, "Label1", QStringLiteral("ORVANEL v1.0"), 0xFFFFFF, TextAlignment::Left,
       Font("Tahoma", 8.25f, 700)},
      {app::kMainLayoutPath, "Label2", QStringLiteral("r"), 0xE0E0E0, TextAlignment::Center,
       Font("Marlett", 9.75f, 500, 2)},
      {app::kMainLayoutPath, "Label3", QStringLiteral("Resolution:"), 0xFFFFFF, TextAlignment::Left,
       Font("Tahoma", 9.0f, 400)},
      {app::kProcessLayoutPath, "Label1", QStringLiteral("BUILDING BACKGROUND..."), 0xFFFFFF, TextAlignment::Center,
       Font("Tahoma", 8.25f, 700)},
      {app::kProcessLayoutPath, "Label2", QStringLiteral("will take some time, be patient :)"), 0xFFFFFF,
       TextAlignment::Center, Font("Tahoma", 8.25f, 700)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const WindowLayout layout = Load(row.path);
    const ControlLayout& c = Control(layout, row.name);
    EXPECT_EQ(c.caption, row.caption);
    EXPECT_EQ(c.foreColor, row.foreColor);
    EXPECT_EQ(c.alignment, row.alignment);
    EXPECT_EQ(c.font, row.font);
    // Every label in both files is transparent, visible and enabled, so these are checked outside
    // the table.
    EXPECT_TRUE(c.transparent);
    EXPECT_TRUE(c.visible);
    EXPECT_TRUE(c.enabled);
  }
}

TEST(Layout, PictureSurfaces) {
  struct Row {
    const char* name;
    bool visible;
    bool enabled;
    bool autoSize;
    platform::OleColor backColor;
    QString picture;
  };
  // Picture1 is the only surface with a picture file, AutoSize and a black background, and it is
  // hidden and disabled like the two buffers; only Picture2 is shown.
  const Row rows[] = {
      {"Picture2", true, true, false, 0x80000005, QString()},
      {"Picture1", false, false, true, 0x000000, QStringLiteral(":/orvanel/default_picture.bmp")},
      {"Source_Buffer", false, false, false, 0x80000005, QString()},
      {"Temp_Buffer", false, false, false, 0x80000005, QString()},
  };
  const WindowLayout layout = Load(app::kMainLayoutPath);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ControlLayout& c = Control(layout, row.name);
    EXPECT_EQ(c.visible, row.visible);
    EXPECT_EQ(c.enabled, row.enabled);
    EXPECT_EQ(c.autoSize, row.autoSize);
    EXPECT_EQ(c.backColor, row.backColor);
    // The same text colour, scale mode, border, appearance and AutoRedraw hold for all four
    // surfaces, so they are checked outside the table.
    EXPECT_EQ(c.foreColor, 0x80000008u);
    EXPECT_EQ(c.picture, row.picture);
    EXPECT_EQ(c.scaleMode, app::kScalePixels);
    EXPECT_EQ(c.borderStyle, 0);
    EXPECT_EQ(c.appearance, 0);
    EXPECT_TRUE(c.autoRedraw);
  }
}

TEST(Layout, StoredSettingsOfEachInstance) {
  using Entry = std::pair<QString, QVariant>;
  const QVariant tahoma = QVariant::fromValue(Font("Tahoma", 9.75f, 400));
  auto color = [](platform::OleColor c) { return QVariant::fromValue<platform::OleColor>(c); };
  // Both buttons store the same eight settings in the same order, differing only in caption and
  // _extentx; the order matters because Names is compared as a list.
  auto button = [&](const char* caption, int extentX) {
    return std::vector<Entry>{{QStringLiteral("_extentx"), extentX},
                              {QStringLiteral("_extenty"), 635},
                              {QStringLiteral("centercaption"), true},
                              {QStringLiteral("backcolor"), color(0x646464)},
                              {QStringLiteral("caption"), QLatin1StringView(caption).toString()},
                              {QStringLiteral("font"), tahoma},
                              {QStringLiteral("fontname"), QStringLiteral("Tahoma")},
                              {QStringLiteral("fontsize"), 9.75}};
  };
  struct Row {
    QString path;
    const char* name;
    std::vector<Entry> settings;
  };
  const Row rows[] = {
      {app::kMainLayoutPath, "elboton1", button("Load Picture", 3096)},
      {app::kMainLayoutPath, "elboton2", button("Make Background", 3096)},
      {app::kMainLayoutPath, "elframe2",
       {{QStringLiteral("_extentx"), 21114},
        {QStringLiteral("_extenty"), 16880},
        {QStringLiteral("backcolor"), color(0x646464)},
        {QStringLiteral("color3dlight"), color(0x222E28)},
        {QStringLiteral("color3ddark"), color(0xB2B2B2)}}},
      {app::kMainLayoutPath, "elframe1",
       {{QStringLiteral("_extentx"), 20638},
        {QStringLiteral("_extenty"), 16431},
        {QStringLiteral("backcolor"), color(0x000000)},
        {QStringLiteral("color3dlight"), color(0xB2B2B2)},
        {QStringLiteral("color3ddark"), color(0x222E28)}}},
      {app::kMainLayoutPath, "elcombo1",
       {{QStringLiteral("_extentx"), 4895},
        {QStringLiteral("_extenty"), 529},
        {QStringLiteral("forecolor"), color(0xFFFFFF)},
        {QStringLiteral("backcolor"), color(0x000000)},
        {QStringLiteral("color3dlight"), color(0x809188)},
        {QStringLiteral("color3ddark"), color(0x222E28)},
        {QStringLiteral("font"), tahoma},
        {QStringLiteral("fontname"), QStringLiteral("Tahoma")},
        {QStringLiteral("fontsize"), 9.75}}},
      {app::kProcessLayoutPath, "elprogress1",
       {{QStringLiteral("_extentx"), 7832}, {QStringLiteral("_extenty"), 635},
        {QStringLiteral("color3ddark"), color(0x222E28)}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const WindowLayout layout = Load(row.path);
    const ControlLayout& c = Control(layout, row.name);
    QStringList names;
    for (const Entry& e : row.settings) names << e.first;
    // The stored names must match the expected list exactly, in order and in case, with nothing
    // extra.
    EXPECT_EQ(c.settings.Names(), names);
    for (const Entry& e : row.settings) {
      // ReadProperty gets an empty default, so a missing setting reads back as an invalid QVariant
      // and fails the type check.
      const QVariant value = c.settings.ReadProperty(e.first, {});
      // The type is compared before the value, so an int read where a double is expected fails
      // even when the numbers match.
      EXPECT_EQ(value.metaType(), e.second.metaType()) << e.first.toStdString();
      if (e.second.metaType() == QMetaType::fromType<FontValue>()) {
        // Font values are unwrapped and compared as FontValue, field by field.
        EXPECT_EQ(value.value<FontValue>(), e.second.value<FontValue>());
      } else {
        EXPECT_EQ(value, e.second) << e.first.toStdString();
      }
    }
  }
  // The controls ask in mixed case.
  const WindowLayout process = Load(app::kProcessLayoutPath);
  // A mixed-case name finds the setting stored as color3ddark, so lookup ignores case; the default
  // of 0 would make the check fail if the lookup missed.
  EXPECT_EQ(Control(process, "elprogress1").settings.ReadProperty(QStringLiteral("Color3DDark"), 0).toUInt(), 0x222E28u);
}

// A layout with every kind, type and unusual value survives a write and a read.
TEST(Layout, EveryValueSurvivesWriteAndRead) {
  // Every field gets a value other than the one a plain default would give: a negative left, the
  // largest int as top, a system-range colour, and a caption with quotes, a backslash, control
  // characters and non-ASCII text.
  WindowLayout layout;
  layout.name = QStringLiteral("w");
  layout.frameless = false;
  layout.centerOnScreen = true;
  layout.width = 1234;
  layout.height = 5;
  layout.backColor = 0x8000000F;
  layout.caption = QStringLiteral("Quote \" back\\slash\nnew line\ttab \x01 Jörg ✓");
  layout.scaleMode = app::kScalePixels;
  layout.font = FontValue{QStringLiteral("Courier New"), 9.1f, 300, true, true, true, 161};

  ControlLayout frame;
  frame.name = QStringLiteral("frame");
  frame.kind = ControlKind::ElFrame;
  frame.container = QStringLiteral("w");
  frame.left = -15;
  frame.top = 2147483647;
  frame.tabIndex = 0;
  frame.visible = false;
  // One setting of each value type the writer accepts, including an empty string and a font with a
  // non-zero charset.
  frame.settings.Set(QStringLiteral("MixedCase"), -7);
  frame.settings.Set(QStringLiteral("colour"), QVariant::fromValue<platform::OleColor>(0x80000008));
  frame.settings.Set(QStringLiteral("flag"), false);
  frame.settings.Set(QStringLiteral("ratio"), 0.1);
  frame.settings.Set(QStringLiteral("text"), QStringLiteral("a \"b\" \\ c"));
  frame.settings.Set(QStringLiteral("empty"), QString());
  frame.settings.Set(QStringLiteral("font"), QVariant::fromValue(FontValue{QStringLiteral("Symbol"), 12.5f, 900, false, true, false, 2}));

  ControlLayout label;
  label.name = QStringLiteral("label");
  label.kind = ControlKind::Label;
  label.container = QStringLiteral("frame");
  label.tabIndex = 1;
  label.enabled = false;
  label.caption = QStringLiteral("right");
  label.alignment = TextAlignment::Right;
  label.autoSize = true;
  label.backColor = 0x123456;  // no text colour, no font: the window's

  ControlLayout picture;
  picture.name = QStringLiteral("pic");
  picture.kind = ControlKind::Picture;
  picture.container = QStringLiteral("w");
  picture.tabIndex = 7;
  picture.scaleMode = app::kScaleTwips;
  picture.borderStyle = 1;
  picture.appearance = 1;
  picture.autoRedraw = true;

  ControlLayout list;
  list.name = QStringLiteral("list");
  list.kind = ControlKind::ElCombo;
  list.container = QStringLiteral("w");
  list.tabIndex = 2;  // and no stored settings at all

  ControlLayout dialog;
  dialog.name = QStringLiteral("dlg");
  dialog.kind = ControlKind::Dialog;
  dialog.container = QStringLiteral("w");

  // The order fixes the indexes used below: controls[0] is the frame and controls[1] the label.
  layout.controls = {frame, label, picture, list, dialog};

  QByteArray json;
  ASSERT_TRUE(app::WriteLayout(layout, json).ok());
  WindowLayout again;
  const platform::Status status = app::ParseLayout(json, again);
  // On a parse failure the written JSON is printed so the member that broke can be seen.
  ASSERT_TRUE(status.ok()) << status.message().toStdString() << "\n" << json.toStdString();
  EXPECT_TRUE(again == layout) << json.toStdString();

  // The comparison itself sees a changed value and a changed value type.
  WindowLayout changed = again;
  // Replaces an OleColor setting with a plain int, changing both the value and the type.
  changed.controls[0].settings.Set(QStringLiteral("colour"), static_cast<int>(0x8000));
  EXPECT_FALSE(changed == layout);
  changed = again;
  // -7.0 equals -7 as a number but is a double, not an int; the comparison must treat the layouts
  // as different.
  changed.controls[0].settings.Set(QStringLiteral("MixedCase"), -7.0);
  EXPECT_FALSE(changed == layout);
  changed = again;
  changed.controls[1].alignment = TextAlignment::Center;
  EXPECT_FALSE(changed == layout);
}

TEST(Layout, FloatSettingIsWrittenAsADouble) {
  WindowLayout layout;
  layout.name = QStringLiteral("w");
  ControlLayout button;
  button.name = QStringLiteral("b");
  button.kind = ControlKind::ElBoton;
  button.container = QStringLiteral("w");
  // 9.75f is exact in both float and double, so the written text is exactly 9.75.
  button.settings.Set(QStringLiteral("FontSize"), 9.75f);
  layout.controls = {button};
  QByteArray json;
  ASSERT_TRUE(app::WriteLayout(layout, json).ok());
  // The float setting is stored under the "double" type tag, not under a float tag.
  EXPECT_TRUE(json.contains(R"({"name": "FontSize", "double": 9.75})")) << json.toStdString();
  WindowLayout again;
  ASSERT_TRUE(app::ParseLayout(json, again).ok());
  // Read back under a lowercase name, the value comes out as a double, not as the float that was
  // set.
  EXPECT_EQ(again.controls[0].settings.ReadProperty(QStringLiteral("fontsize"), {}), QVariant(9.75));
}

TEST(Layout, WritingAValueOfAnotherTypeFails) {
  WindowLayout layout;
  layout.name = QStringLiteral("w");
  ControlLayout list;
  list.name = QStringLiteral("l");
  list.kind = ControlKind::ElCombo;
  list.container = QStringLiteral("w");
  // A QStringList has no setting type in the JSON format.
  list.settings.Set(QStringLiteral("List"), QStringList{QStringLiteral("a")});
  layout.controls = {list};
  QByteArray json;
  const platform::Status status = app::WriteLayout(layout, json);
  EXPECT_FALSE(status.ok());
  // The message quotes the setting's name, so the offending control setting can be found.
  EXPECT_TRUE(status.message().contains(QStringLiteral("\"List\""))) << status.message().toStdString();
}

TEST(Layout, BadDataIsRejectedWithItsPlace) {
  const QByteArray window = R"("window": {"name": "w"})";
  // Wraps a control list in a document with a valid window named w, so each row differs only in
  // the part under test.
  auto doc = [&](const char* controls) { return "{" + window + R"(, "controls": [)" + controls + "]}"; };
  struct Row {
    const char* name;
    QByteArray json;
    const char* message;  // part of the expected message
  };
  // Each message is only a fragment of the full text; most rows also check that the control's name
  // leads the message.
  const Row rows[] = {
      {"not JSON", "{\"window\": ", "layout:"},
      {"no controls", "{" + window + "}", "\"controls\" is missing"},
      {"unknown top member", "{" + window + R"(, "controls": [], "extra": 1})", "unknown member \"extra\""},
      {"window without name", R"({"window": {}, "controls": []})", "\"name\" is missing"},
      {"unknown kind", doc(R"({"name": "a", "kind": "lable", "container": "w"})"), "control a: unknown kind \"lable\""},
      {"member of another kind", doc(R"({"name": "a", "kind": "label", "container": "w", "settings": []})"),
       "control a: unknown member \"settings\""},
      {"dialog with a place", doc(R"({"name": "a", "kind": "dialog", "container": "w", "left": 0})"),
       "unknown member \"left\""},
      {"bad colour", doc(R"({"name": "a", "kind": "label", "container": "w", "foreColor": "#FFFFFF"})"),
       "\"foreColor\" must be a colour"},
      {"colour too long", doc(R"({"name": "a", "kind": "label", "container": "w", "foreColor": "0x123456789"})"),
       "\"foreColor\" must be a colour"},
      {"fractional twips", doc(R"({"name": "a", "kind": "label", "container": "w", "left": 1.5})"),
       "\"left\" must be a whole number"},
      {"16-bit value out of range", doc(R"({"name": "a", "kind": "picture", "container": "w", "scaleMode": 40000})"),
       "\"scaleMode\" must be a whole number"},
      {"unknown alignment", doc(R"({"name": "a", "kind": "label", "container": "w", "alignment": "middle"})"),
       "unknown alignment \"middle\""},
      {"font without name", doc(R"({"name": "a", "kind": "label", "container": "w", "font": {"size": 9}})"),
       "\"name\" is missing"},
      {"unknown setting type",
       doc(R"({"name": "a", "kind": "elframe", "container": "w", "settings": [{"name": "x", "long": 1}]})"),
       "setting \"x\": unknown type \"long\""},
      {"setting of the wrong type",
       doc(R"({"name": "a", "kind": "elframe", "container": "w", "settings": [{"name": "x", "bool": 1}]})"),
       "setting \"x\": not a valid bool value"},
      {"setting stored twice",
       doc(R"({"name": "a", "kind": "elframe", "container": "w", "settings": [{"name": "x", "int": 1}, {"name": "X", "int": 2}]})"),
       "setting \"X\": stored twice"},
      {"duplicate name",
       doc(R"({"name": "a", "kind": "label", "container": "w"}, {"name": "a", "kind": "label", "container": "w"})"),
       "control a: the name is used twice"},
      {"duplicate tab index",
       doc(R"({"name": "a", "kind": "label", "container": "w", "tabIndex": 1}, {"name": "b", "kind": "label", "container": "w", "tabIndex": 1})"),
       "control b: tab index 1 is used twice"},
      {"missing container", doc(R"({"name": "a", "kind": "label", "container": "nowhere"})"), "\"nowhere\" is neither"},
      {"container that holds nothing",
       doc(R"({"name": "a", "kind": "label", "container": "w"}, {"name": "b", "kind": "label", "container": "a"})"),
       "control b: \"a\" is neither"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowLayout layout;
    const platform::Status status = app::ParseLayout(row.json, layout);
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.message().contains(QLatin1StringView(row.message))) << status.message().toStdString();
  }
}

TEST(Layout, MissingFileIsReportedWithItsPath) {
  WindowLayout layout;
  // A path under the resource prefix that no file matches.
  const platform::Status status = app::LoadLayout(QStringLiteral(":/orvanel/layouts/none.json"), layout);
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.message().contains(QStringLiteral(":/orvanel/layouts/none.json")));
}

}  // namespace
