// SPDX-License-Identifier: MIT
#include "frontends/headless/media_files.h"

#include <png.h>
#include <sndfile.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "host/files/image_file.h"

// Moves pictures and sound between memory and files, with libpng for PNG and libsndfile for WAV.
// Reading is layered: ReadPngRgb calls ReadPng, which loads a size-limited file and passes its
// bytes to DecodePngRgb. A picture over the pixel limit comes back as a success with its size and
// no pixels, which ReadPngRgb alone turns into an error. The writers report only success or
// failure.
bool DecodePngRgb(const uint8_t* data, size_t size, uint64_t maxPixels, PngPicture& picture,
                  std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (data == nullptr || size == 0) {
    error = "the file is empty";
    return false;
  }
  if (png_image_begin_read_from_memory(&image, data, size) == 0) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  PngPicture read;
  read.width = static_cast<int>(image.width);
  read.height = static_cast<int>(image.height);
  // A header may announce far more than the bytes behind it hold: nothing is allocated
  // for a picture past the limit.
  if (uint64_t{image.width} * image.height > maxPixels) {
    // Leaving between begin and finish means libpng's state must be released here; finish_read
    // releases it by itself.
    png_image_free(&image);
    picture = std::move(read);
    return true;
  }
  image.format = PNG_FORMAT_RGB;
  read.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, read.rgb.data(), 0, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  // The caller's picture is replaced only now, so a failed decode leaves it as it was.
  picture = std::move(read);
  return true;
}

bool ReadPng(const std::string& path, uint64_t maxPixels, PngPicture& picture, std::string& error) {
  const ImageData file = ReadImageFile(path, kMaxPngFileBytes);
  if (!file.data) {
    error = file.problem;
    return false;
  }
  return DecodePngRgb(file.data.get(), file.length, maxPixels, picture, error);
}

bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb,
                std::string& error) {
  PngPicture picture;
  if (!ReadPng(path, kMaxPngPixels, picture, error)) return false;
  // A PNG has at least one pixel, so no bytes after a success can only mean the limit was passed.
  if (picture.rgb.empty()) {
    error = "its picture of " + std::to_string(picture.width) + " x " +
            std::to_string(picture.height) + " pixels is larger than " +
            std::to_string(kMaxPngPixels) + " pixels";
    return false;
  }
  width = picture.width;
  height = picture.height;
  rgb = std::move(picture.rgb);
  return true;
}

bool WritePngRgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  // Widened before multiplying so the product cannot overflow an int. A 256 x 192 picture must
  // bring 147456 bytes.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr);
  png_image_free(&image);
  return ok != 0;
}

bool WriteWavMono16(const std::string& path, int sampleRate, const std::vector<int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const auto count = static_cast<sf_count_t>(samples.size());
  const bool written = sf_write_short(file, samples.data(), count) == count;
  // The close comes first in the test so that the file is closed even after a short write.
  return sf_close(file) == 0 && written;
}
