/*
 * Tests how a texture becomes bytes and then a file. Handmade builds a small state with a distinct
 * value in each field, so each field can be found in the output. BakeVtf must write the header
 * fields in order, as little-endian values, then the thumbnail, then the levels from smallest to
 * largest. Minor versions above 1 get 16 more header bytes. Inconsistent states must fail and
 * leave the output untouched. WriteVtfFile must write exactly the baked bytes and replace an old
 * file whole. On failure it must keep the old file, leave no extra file behind and name the path.
 */
#include "texture/vtf_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/file_contents.h"

namespace {

using vtfmod::TextureState;

// A texture made by hand with a distinct value in every field: two levels
// (a 1 x 1 and a 2 x 2 DXT5 level of 16 bytes each) and an 8-byte
// thumbnail.
TextureState Handmade(std::int32_t minor) {
  TextureState t;
  vtf::VtfHeader& h = t.VtfHeader;
  h.Signature = {'V', 'T', 'F', '\0'};
  h.Version = {7, minor};
  // The header size must match the minor version; the HeaderSizeDisagrees case below shows that a
  // mismatch is refused.
  h.HeaderSize = minor > 1 ? 80 : 64;
  h.Width = 2;
  h.Height = 2;
  h.Flags = 0x2000;
  h.Frames = 1;
  h.FirstFrame = 0;
  h.Reflectivity = {0.5f, 0.25f, 1.0f};
  h.BumpScale = 1.0f;
  h.HiFormat = 15;
  h.MipmapCount = 2;
  h.LoFormat = 13;
  h.LoWidth = 2;
  h.LoHeight = 2;
  t.Depth = minor > 1 ? 1 : 0;
  t.FaceCount = 1;
  // 8 bytes is one DXT1 block, which covers the 2 x 2 thumbnail.
  t.LowResData.assign(8, 0xA1);
  for (std::uint8_t level = 0; level < 2; ++level) {
    vtf::VtfFace face;
    // Level 0 is filled with 0xB0 and level 1 with 0xB1, so their order in the output can be seen.
    face.Data.assign(16, static_cast<std::uint8_t>(0xB0 + level));
    face.DataSize = 16;
    vtf::VtfMipmap m;
    // Index 0 is the 1 x 1 level; the last index is the full-size one.
    m.Width = m.Height = level + 1;
    m.Frame.assign(1, vtf::VtfFrame{{face}});
    t.Mipmaps.push_back(m);
  }
  return t;
}

// A failure is reported through EXPECT and the test goes on with whatever the array then holds.
QByteArray Bake(const TextureState& t) {
  QByteArray bytes;
  const platform::Status s = vtfmod::BakeVtf(t, bytes);
  EXPECT_TRUE(s.ok()) << s.message().toStdString();
  return bytes;
}

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(BakeVtf, HeaderFieldsThenThumbnailThenLevelsSmallestFirst) {
  const QByteArray b = Bake(Handmade(1));
  ASSERT_EQ(b.size(), 64 + 8 + 16 + 16);
  EXPECT_EQ(b.mid(0, 16), Hex("56544600" "07000000" "01000000" "40000000"));
  // Width 2 and height 2 as 16-bit values, flags 0x2000 as 32 bits, then frames 1 and first frame
  // 0 as 16-bit values.
  EXPECT_EQ(b.mid(16, 12), Hex("0200" "0200" "00200000" "0100" "0000"));
  EXPECT_EQ(b.mid(28, 4), Hex("00000000"));
  // Reflectivity 0.5, 0.25 and 1.0 as little-endian floats.
  EXPECT_EQ(b.mid(32, 12), Hex("0000003F" "0000803E" "0000803F"));
  EXPECT_EQ(b.mid(44, 4), Hex("00000000"));
  // Bump scale 1.0, HiFormat 15 in 32 bits, mipmap count in one byte, LoFormat 13 in 32 bits,
  // thumbnail width and height in one byte each, then one zero byte, for 16 bytes in all.
  EXPECT_EQ(b.mid(48, 16), Hex("0000803F" "0F000000" "02" "0D000000" "02" "02" "00"));
  EXPECT_EQ(b.mid(64, 8), QByteArray(8, '\xA1'));
  // The 1 x 1 level comes before the 2 x 2 one.
  EXPECT_EQ(b.mid(72, 16), QByteArray(16, '\xB0'));
  EXPECT_EQ(b.mid(88, 16), QByteArray(16, '\xB1'));
}

TEST(BakeVtf, MinorVersionAboveOneHasThe80ByteHeaderWithDepth) {
  const QByteArray v1 = Bake(Handmade(1));
  const QByteArray v2 = Bake(Handmade(2));
  ASSERT_EQ(v2.size(), v1.size() + 16);
  // Minor version 2, with header size 0x50, which is 80.
  EXPECT_EQ(v2.mid(8, 8), Hex("02000000" "50000000"));
  EXPECT_EQ(v2.mid(16, 47), v1.mid(16, 47));
  // Depth 1 as a 16-bit value takes byte 63, which holds the zero byte in version 7.1, and goes on
  // into byte 64.
  EXPECT_EQ(v2.mid(63, 2), Hex("0100"));
  EXPECT_EQ(v2.mid(65, 15), QByteArray(15, '\0'));
  // After the longer header, the thumbnail and levels are the same bytes.
  EXPECT_EQ(v2.mid(80), v1.mid(64));
}

// `spoil` turns the consistent handmade state into one that BakeVtf must refuse.
struct IncompleteCase {
  std::string name;
  std::function<void(TextureState&)> spoil;
};

void PrintTo(const IncompleteCase& c, std::ostream* os) { *os << c.name; }

class BakeIncomplete : public testing::TestWithParam<IncompleteCase> {};

TEST_P(BakeIncomplete, IsAnErrorAndGivesNoBytes) {
  TextureState t = Handmade(1);
  GetParam().spoil(t);
  // The buffer is filled beforehand, so any write to it on failure would show.
  QByteArray bytes = QByteArrayLiteral("untouched");
  EXPECT_FALSE(vtfmod::BakeVtf(t, bytes).ok());
  EXPECT_EQ(bytes, QByteArrayLiteral("untouched"));
}

// Each case breaks one rule: an empty state, a header size wrong for minor 1, a count above the
// levels held, a level with no face, more frames than a level holds, and data shorter than its
// DataSize.
INSTANTIATE_TEST_SUITE_P(
    Cases, BakeIncomplete,
    testing::Values(
        IncompleteCase{"NothingBuilt", [](TextureState& t) { t = TextureState{}; }},
        IncompleteCase{"HeaderSizeDisagrees", [](TextureState& t) { t.VtfHeader.HeaderSize = 80; }},
        IncompleteCase{"CountDisagrees", [](TextureState& t) { t.VtfHeader.MipmapCount = 3; }},
        IncompleteCase{"LevelWithoutFace", [](TextureState& t) { t.Mipmaps[1].Frame[0].Face.clear(); }},
        IncompleteCase{"MoreFramesThanLevelsHave", [](TextureState& t) { t.VtfHeader.Frames = 2; }},
        IncompleteCase{"DataShorterThanItsSize", [](TextureState& t) { t.Mipmaps[0].Frame[0].Face[0].Data.resize(8); }}),
    [](const auto& info) { return info.param.name; });

class WriteVtfFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // Hidden files are listed too, so a leftover temporary file would show.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir dir_;
};

TEST_F(WriteVtfFileTest, WritingTwiceGivesIdenticalFiles) {
  const TextureState t = Handmade(1);
  ASSERT_TRUE(vtfmod::WriteVtfFile(t, Path("a.vtf")).ok());
  ASSERT_TRUE(vtfmod::WriteVtfFile(t, Path("b.vtf")).ok());
  EXPECT_EQ(ReadAll(Path("a.vtf")), Bake(t));
  EXPECT_EQ(ReadAll(Path("a.vtf")), ReadAll(Path("b.vtf")));
}

// The old 5000-byte file must not leave a tail after the shorter new content.
TEST_F(WriteVtfFileTest, ALongerFileIsReplacedWhole) {
  const QString path = Path("background01.vtf");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
  }
  ASSERT_TRUE(vtfmod::WriteVtfFile(Handmade(1), path).ok());
  EXPECT_EQ(ReadAll(path), Bake(Handmade(1)));
  EXPECT_EQ(Files(), QStringList{QStringLiteral("background01.vtf")});
}

// A failed build must create no file under a new name and must not change an existing one.
TEST_F(WriteVtfFileTest, NothingBuiltWritesNoFileAndKeepsTheOldOne) {
  const QString fresh = Path("fresh.vtf");
  platform::Status s = vtfmod::WriteVtfFile(TextureState{}, fresh);
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(fresh)) << s.message().toStdString();
  EXPECT_FALSE(QFile::exists(fresh));

  const QString old = Path("old.vtf");
  ASSERT_TRUE(vtfmod::WriteVtfFile(Handmade(1), old).ok());
  EXPECT_FALSE(vtfmod::WriteVtfFile(TextureState{}, old).ok());
  EXPECT_EQ(ReadAll(old), Bake(Handmade(1)));
}

TEST_F(WriteVtfFileTest, MissingFolderIsAnErrorNamingThePath) {
  const QString path = Path("no/such/folder/background01.vtf");
  const platform::Status s = vtfmod::WriteVtfFile(Handmade(1), path);
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(path)) << s.message().toStdString();
}

TEST_F(WriteVtfFileTest, AFailedWriteKeepsTheOldTextureAndLeavesNothingBehind) {
  const QString path = Path("background01.vtf");
  ASSERT_TRUE(vtfmod::WriteVtfFile(Handmade(1), path).ok());
  const QByteArray old = ReadAll(path);

  TextureState big = Handmade(1);
  // 64 KiB of thumbnail makes the baked file larger than the 4096 passed to FileSizeLimit.
  big.LowResData.assign(64 * 1024, 0x5A);  // larger than the limit below
  // `s` is declared outside the braces, so `limit`'s lifetime ends before the file is read back.
  platform::Status s = platform::Status::Ok();
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    s = vtfmod::WriteVtfFile(big, path);
  }
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(path)) << s.message().toStdString();
  EXPECT_EQ(ReadAll(path), old);
  // Only the target file may be in the folder, so nothing written along the way may remain.
  EXPECT_EQ(Files(), QStringList{QStringLiteral("background01.vtf")});
}

}  // namespace
