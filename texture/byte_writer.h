#pragma once
// Appends little-endian fields to a byte array, each width spelled out.

#include <QByteArray>
#include <bit>
#include <cstdint>

namespace vtfmod {

class ByteWriter {
 public:
  explicit ByteWriter(QByteArray& out) : out_(out) {}

  void put_u8(std::uint8_t v) { out_.append(static_cast<char>(v)); }
  void put_u16le(std::uint16_t v) {
    put_u8(static_cast<std::uint8_t>(v));
    put_u8(static_cast<std::uint8_t>(v >> 8));
  }
  void put_u32le(std::uint32_t v) {
    put_u16le(static_cast<std::uint16_t>(v));
    put_u16le(static_cast<std::uint16_t>(v >> 16));
  }
  void put_f32le(float v) { put_u32le(std::bit_cast<std::uint32_t>(v)); }
  // Signed values go out as their two's-complement bits.
  void put_i16le(std::int16_t v) { put_u16le(static_cast<std::uint16_t>(v)); }
  void put_i32le(std::int32_t v) { put_u32le(static_cast<std::uint32_t>(v)); }
  void pad(qsizetype n) { out_.append(n, '\0'); }
  void put_bytes(const void* data, qsizetype n) {
    out_.append(static_cast<const char*>(data), n);
  }

 private:
  QByteArray& out_;
};

}  // namespace vtfmod
