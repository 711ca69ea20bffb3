// The console's PNG writer: a picture written by it decodes to exactly the
// pixels painted, the same pixels as cairo's own PNG writer gives, whatever
// the width's padding and however many chunks the data takes.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kovex/png.h"

namespace {

// Each test picture takes two routes that must meet: Picture paints a cairo surface, and
// WritePngRgb24 and cairo each encode it into a Bytes buffer. Decoded turns either buffer back
// into 24-bit values through cairo's reader, while Painted takes the same values straight from the
// surface's memory. In Bytes, writers append to data and ReadBack moves the read position, so one
// buffer serves as output and then as input. The refusal test needs no decoding: it counts the
// calls made to the output callback and looks at the returned bool.
struct Bytes {
  std::vector<unsigned char> data;
  size_t read = 0;
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<Bytes*>(closure);
  bytes->data.insert(bytes->data.end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t ReadBack(void* closure, unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<Bytes*>(closure);
  // A cairo read callback must fill the whole request and cannot report a shorter count, so
  // running past the end has to be an error. Decoded then sees a failed surface.
  if (bytes->read + length > bytes->data.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, bytes->data.data() + bytes->read, length);
  bytes->read += length;
  return CAIRO_STATUS_SUCCESS;
}

// The RGB of every pixel of a decoded picture, row by row; empty when it does
// not decode.
std::vector<uint32_t> Decoded(Bytes bytes, int32_t* width, int32_t* height) {
  // The buffer was passed by value, so reading starts at the caller's position and leaves the
  // caller's copy unmoved.
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadBack, &bytes);
  std::vector<uint32_t> pixels;
  // On failure width and height are not written; the test's initial zeros remain and its size
  // checks fail.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    *width = cairo_image_surface_get_width(surface);
    *height = cairo_image_surface_get_height(surface);
    const int32_t stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int32_t y = 0; y < *height; ++y)
      for (int32_t x = 0; x < *width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, data + y * stride + 4 * x, 4);
        // The top byte of a 32-bit pixel carries no colour here, so it is masked off before
        // comparing.
        pixels.push_back(pixel & 0xFFFFFF);
      }
  }
  cairo_surface_destroy(surface);
  return pixels;
}

// A picture as plots are: white paper, lines of a few colours, and a patch of
// noise that no run compresses.
cairo_surface_t* Picture(int32_t width, int32_t height, uint32_t seed) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int32_t i = 0; i < 40; ++i) {
    cairo_set_source_rgb(cr, unit(random), unit(random), unit(random));
    cairo_move_to(cr, unit(random) * width, unit(random) * height);
    cairo_line_to(cr, unit(random) * width, unit(random) * height);
    cairo_set_line_width(cr, 0.5 + 3 * unit(random));
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  // Drawing has to be flushed before the memory is touched directly, and cairo told of the change
  // afterwards with mark_dirty.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int32_t stride = cairo_image_surface_get_stride(surface);
  // Noise fills the top left quarter of each side, rounded down. At 1201 x 907 that is 300 x 226 =
  // 67800 pixels, or 203400 bytes of colour; at width 3 there is none.
  for (int32_t y = 0; y < height / 4; ++y)
    for (int32_t x = 0; x < width / 4; ++x) {
      const uint32_t pixel = static_cast<uint32_t>(random()) & 0xFFFFFF;
      std::memcpy(data + y * stride + 4 * x, &pixel, 4);
    }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Reads the memory as it stands, so the surface must have no drawing pending; Picture returns it
// in that state.
std::vector<uint32_t> Painted(cairo_surface_t* surface) {
  std::vector<uint32_t> pixels;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int32_t stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < cairo_image_surface_get_height(surface); ++y)
    for (int32_t x = 0; x < cairo_image_surface_get_width(surface); ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, data + y * stride + 4 * x, 4);
      pixels.push_back(pixel & 0xFFFFFF);
    }
  return pixels;
}

TEST(PngWriterTest, PicturesDecodeToThePaintedPixelsAsCairosOwnWriterGives) {
  const struct {
    const char* Name;
    int32_t Width, Height;
  } cases[] = {
      {"one pixel", 1, 1},
      {"an odd width", 37, 23},
      {"a tall narrow picture", 3, 400},
      // Noise of this size compresses to more than one 64 KiB chunk.
      {"a picture of several chunks", 1201, 907},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The seed differs by case: 37 x 23 gives 37 * 7919 + 23 = 293026.
    cairo_surface_t* surface = Picture(c.Width, c.Height, static_cast<uint32_t>(c.Width * 7919 + c.Height));
    Bytes ours;
    ASSERT_TRUE(kovex::WritePngRgb24(cairo_image_surface_get_data(surface), c.Width, c.Height,
                                     cairo_image_surface_get_stride(surface),
                                     [&](const unsigned char* data, size_t length) {
                                       ours.data.insert(ours.data.end(), data, data + length);
                                       return true;
                                     }));
    Bytes cairos;
    ASSERT_EQ(cairo_surface_write_to_png_stream(surface, Append, &cairos), CAIRO_STATUS_SUCCESS);
    int32_t width = 0, height = 0, cairoWidth = 0, cairoHeight = 0;
    const std::vector<uint32_t> decoded = Decoded(ours, &width, &height);
    const std::vector<uint32_t> reference = Decoded(cairos, &cairoWidth, &cairoHeight);
    ASSERT_EQ(width, c.Width);
    ASSERT_EQ(height, c.Height);
    ASSERT_EQ(cairoWidth, c.Width);
    EXPECT_TRUE(decoded == Painted(surface));
    // Pixels are compared, not file bytes, since two encoders may compress the same picture
    // differently.
    EXPECT_TRUE(decoded == reference);
    cairo_surface_destroy(surface);
  }
}

TEST(PngWriterTest, AWriteThatFailsOrAnEmptyPictureIsRefused) {
  cairo_surface_t* surface = Picture(64, 64, 1);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int32_t stride = cairo_image_surface_get_stride(surface);
  // Refused at the signature, in the header, in the data and at the end.
  for (const int32_t refusedCall : {1, 3, 6, 9}) {
    SCOPED_TRACE(refusedCall);
    int32_t calls = 0;
    int32_t total = 0;
    // Count the calls of a whole write first.
    ASSERT_TRUE(kovex::WritePngRgb24(data, 64, 64, stride, [&](const unsigned char*, size_t) { return ++total > 0; }));
    // With fewer calls than this the refusal would never happen and the next write would rightly
    // succeed.
    ASSERT_GE(total, refusedCall);
    EXPECT_FALSE(kovex::WritePngRgb24(data, 64, 64, stride,
                                      [&](const unsigned char*, size_t) { return ++calls != refusedCall; }));
    // The writer must stop at the refusal: with 3, calls 1 and 2 are accepted, the third is
    // refused, and a fourth would show here.
    EXPECT_EQ(calls, refusedCall);
  }
  // This callback accepts everything, so a false result below can only come from the arguments.
  const auto any = [](const unsigned char*, size_t) { return true; };
  EXPECT_FALSE(kovex::WritePngRgb24(data, 0, 64, stride, any));
  EXPECT_FALSE(kovex::WritePngRgb24(data, 64, 0, stride, any));
  // A row of 64 pixels takes 256 bytes, so a stride of 255 is one too short.
  EXPECT_FALSE(kovex::WritePngRgb24(data, 64, 64, 4 * 64 - 1, any));
  EXPECT_FALSE(kovex::WritePngRgb24(nullptr, 64, 64, stride, any));
  cairo_surface_destroy(surface);
}

}  // namespace
