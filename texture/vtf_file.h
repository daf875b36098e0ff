#pragma once
// The VTF file: the held texture as bytes, and writing them to disk.
//
// Layout (all numbers little-endian, no gaps): the header (64 bytes for
// minor version 1 and below, 80 above, where it also holds the depth), the
// DXT1 thumbnail's bytes, then every level's bytes from the smallest level
// to the full size (per level each frame, per frame each face).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "platform/status.h"
#include "texture/texture_state.h"

namespace vtfmod {

// The file for `texture` as its header's bytes and then the rest of the file
// in pieces: views of the thumbnail's and the levels' bytes where `texture`
// holds them, in file order. Fails for a texture that no build completed (no
// levels) and for one whose records disagree with its header (a level
// without the frame or face the header counts, data of another size than the
// level's DataSize).
platform::Status LayOutVtf(const TextureState& texture, QByteArray& header, std::vector<QByteArrayView>& body);

// The bytes of the file for `texture`, all in one array; fails as LayOutVtf.
platform::Status BakeVtf(const TextureState& texture, QByteArray& bytes);

// Writes the held texture (or `texture`) to `path`, creating or replacing
// the file, from where its bytes lie (no copy of the whole file is made).
// The bytes go to a new file beside it that replaces it only when
// complete: on failure the old file stays as it was and nothing
// half-written is left. The message of a failure names the path and the
// cause.
platform::Status WriteVtfFile(const QString& path);
platform::Status WriteVtfFile(const TextureState& texture, const QString& path);

}  // namespace vtfmod
