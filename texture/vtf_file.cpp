/*
 * Turns a TextureState into the bytes of a VTF file. LayOutVtf serializes the header field by
 * field through ByteWriter and collects views of the thumbnail's and each face's compressed bytes
 * in file order, checking the records against the header. BakeVtf joins these into one array, and
 * WriteVtfFile passes the header and the views to an atomic file write. The views point into the
 * texture, so it must stay alive and unchanged until they are used.
 */
#include "texture/vtf_file.h"

#include <cstddef>

#include "platform/file_write.h"
#include "texture/byte_writer.h"

namespace vtfmod {
namespace {

// The header's fields, Signature to LoHeight, take 63 bytes; then come one
// zero byte, or Depth (2 bytes) and 15 zero bytes.
constexpr qsizetype kHeaderFieldBytes = 4 + 2 * 4 + 4 + 2 + 2 + 4 + 2 + 2 + 4 + 3 * 4 + 4 + 4 + 4 + 1 + 4 + 1 + 1;
// 63 + 1 = 64 and 63 + 2 + 15 = 80; the asserts below tie these paddings to the two header sizes.
constexpr qsizetype kShortTailPadding = 1;
constexpr qsizetype kDepthBytes = 2;
constexpr qsizetype kDepthTailPadding = 15;
static_assert(kHeaderFieldBytes + kShortTailPadding == vtf::kHeaderSizeV71);
static_assert(kHeaderFieldBytes + kDepthBytes + kDepthTailPadding == vtf::kHeaderSizeV72);

// The fields go in the record's declared order, little-endian. The choice of tail follows the
// minor version alone, and LayOutVtf then compares the result against HeaderSize.
void PutHeader(ByteWriter& out, const vtf::VtfHeader& h, std::int16_t depth) {
  out.put_bytes(h.Signature.data(), static_cast<qsizetype>(h.Signature.size()));
  out.put_i32le(h.Version[0]);
  out.put_i32le(h.Version[1]);
  out.put_i32le(h.HeaderSize);
  out.put_i16le(h.Width);
  out.put_i16le(h.Height);
  out.put_i32le(h.Flags);
  out.put_i16le(h.Frames);
  out.put_i16le(h.FirstFrame);
  out.put_bytes(h.Padding0.data(), static_cast<qsizetype>(h.Padding0.size()));
  for (float r : h.Reflectivity) out.put_f32le(r);
  out.put_bytes(h.Padding1.data(), static_cast<qsizetype>(h.Padding1.size()));
  out.put_f32le(h.BumpScale);
  out.put_i32le(h.HiFormat);
  out.put_u8(h.MipmapCount);
  out.put_i32le(h.LoFormat);
  out.put_u8(h.LoWidth);
  out.put_u8(h.LoHeight);
  // A minor version above 1 gives the 80-byte form, which carries the depth.
  if (h.Version[1] > 1) {
    out.put_i16le(depth);
    out.pad(kDepthTailPadding);
  } else {
    out.pad(kShortTailPadding);
  }
}

// The face (level, frame, face) or null with `error` set.
const vtf::VtfFace* FindFace(const TextureState& t, std::size_t level, std::size_t frame,
                             std::size_t face, QString& error) {
  // Requires level < Mipmaps.size(); the loop in LayOutVtf keeps it so.
  const auto& frames = t.Mipmaps[level].Frame;
  if (frame >= frames.size() || face >= frames[frame].Face.size()) {
    error = QStringLiteral("level %1 has no frame %2 face %3").arg(level).arg(frame).arg(face);
    return nullptr;
  }
  const vtf::VtfFace& f = frames[frame].Face[face];
  // An empty Data with a DataSize of 0, as for a non-DXT format, passes this check and adds no
  // bytes.
  if (static_cast<double>(f.Data.size()) != f.DataSize) {
    error = QStringLiteral("level %1 holds %2 bytes instead of %3")
                .arg(level)
                .arg(f.Data.size())
                .arg(f.DataSize);
    return nullptr;
  }
  return &f;
}

}  // namespace

platform::Status LayOutVtf(const TextureState& texture, QByteArray& header, std::vector<QByteArrayView>& body) {
  const vtf::VtfHeader& h = texture.VtfHeader;
  if (texture.Mipmaps.empty()) {
    return platform::Status::Error(QStringLiteral("No texture has been built."));
  }
  // The header's 8-bit count must match the number of levels held.
  if (texture.Mipmaps.size() != h.MipmapCount) {
    return platform::Status::Error(QStringLiteral("The texture has %1 levels but its header counts %2.")
                                       .arg(texture.Mipmaps.size())
                                       .arg(h.MipmapCount));
  }
  QByteArray head;
  ByteWriter writer(head);
  PutHeader(writer, h, texture.Depth);
  // For example, minor version 2 with a HeaderSize of 64 fails here, because PutHeader wrote 80
  // bytes.
  if (head.size() != h.HeaderSize) {
    return platform::Status::Error(
        QStringLiteral("The header holds %1 bytes but says %2.").arg(head.size()).arg(h.HeaderSize));
  }
  std::vector<QByteArrayView> pieces;
  // Views reinterpret each buffer's elements as chars without copying; they stay valid only while
  // the texture's vectors are unchanged.
  const auto view = [](const auto& bytes) {
    return QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  };
  // The thumbnail comes first; an empty LowResData gives an empty view that adds nothing.
  pieces.push_back(view(texture.LowResData));
  for (std::size_t level = 0; level < texture.Mipmaps.size(); ++level) {
    // The frame and face counts come from the header and the state; a count of 0 or less skips the
    // loop, so the level adds no bytes.
    for (std::int32_t frame = 0; frame < h.Frames; ++frame) {
      for (std::int32_t face = 0; face < texture.FaceCount; ++face) {
        QString error;
        const vtf::VtfFace* f = FindFace(texture, level, static_cast<std::size_t>(frame),
                                         static_cast<std::size_t>(face), error);
        if (f == nullptr) {
          return platform::Status::Error(QStringLiteral("The texture is incomplete: %1.").arg(error));
        }
        pieces.push_back(view(f->Data));
      }
    }
  }
  header = std::move(head);
  body = std::move(pieces);
  return platform::Status::Ok();
}

platform::Status BakeVtf(const TextureState& texture, QByteArray& bytes) {
  QByteArray header;
  std::vector<QByteArrayView> body;
  if (platform::Status laid = LayOutVtf(texture, header, body); !laid.ok()) return laid;
  // The total is summed first so that reserve allocates only once.
  qsizetype size = header.size();
  for (const QByteArrayView piece : body) size += piece.size();
  QByteArray out;
  out.reserve(size);
  out.append(header);
  for (const QByteArrayView piece : body) out.append(piece);
  bytes = std::move(out);
  return platform::Status::Ok();
}

// Uses the texture held for the program.
platform::Status WriteVtfFile(const QString& path) { return WriteVtfFile(Texture(), path); }

platform::Status WriteVtfFile(const TextureState& texture, const QString& path) {
  QByteArray header;
  std::vector<QByteArrayView> pieces;
  const platform::Status laid = LayOutVtf(texture, header, pieces);
  if (!laid.ok()) {
    return platform::Status::Error(
        QStringLiteral("Cannot write %1: %2 Nothing was written.").arg(path, laid.message()));
  }
  // The levels are written from where they lie, after the header.
  pieces.insert(pieces.begin(), QByteArrayView(header));
  return platform::WriteFileAtomically(path, pieces);
}

}  // namespace vtfmod
