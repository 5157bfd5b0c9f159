// SPDX-License-Identifier: MIT
#include "frontends/desktop/screenshots.h"

#include <sys/stat.h>

#include <QBuffer>
#include <filesystem>
#include <system_error>

#include "core/video/video_display.h"
#include "host/files/user_paths.h"
#include "host/state/state_file.h"

namespace Screenshots {

namespace {

// More than one second's worth of pictures; past it the second is full.
constexpr int kMaxSuffix = 1000;

// Uses lstat, which does not follow links, so a symbolic link whose target is gone still counts as
// a taken name.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string Directory() {
  const std::string pictures = XdgPicturesDirectory();
  return pictures.empty() ? std::string() : pictures + "/ZantorWin";
}

// Replaces control bytes and slashes one byte at a time; bytes from 0x80 up pass, so UTF-8 letters
// survive. "a/b" becomes "a_b" before the time is added. The fallback name keeps the string
// non-empty, which the test of name[0] relies on.
std::string FileName(const std::string& cartridge, const QDateTime& time) {
  std::string name = cartridge.empty() ? std::string("ZantorWin") : cartridge;
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') c = '_';
  }
  // A leading dot would hide the file.
  if (name[0] == '.') name[0] = '_';
  return name + "-" + time.toString(QStringLiteral("yyyy-MM-dd-hhmmss")).toStdString() + ".png";
}

QImage Picture(VideoDisplay& video, bool border) {
  QImage frame(int(kFrameWidth), int(kFrameHeight), QImage::Format_RGB32);
  // A new QImage holds uninitialised memory, so whatever Render leaves alone comes out black.
  frame.fill(Qt::black);
  // The masks match Format_RGB32, which keeps red in bits 16-23, green in 8-15 and blue in 0-7.
  const PixelLayout layout = MakePixelLayout(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
  video.Render(frame.bits(), 32, static_cast<int32_t>(frame.bytesPerLine()), &layout);
  if (border) return frame;
  // The whole frame is drawn first and then cropped: 272 - 2 * 8 = 256 wide and 208 - 2 * 8 = 192
  // high.
  return frame.copy(int(kFrameBorder), int(kFrameBorder), int(kFrameWidth - 2 * kFrameBorder),
                    int(kFrameHeight - 2 * kFrameBorder));
}

// Encodes the PNG in memory before looking for a free name, so a failed encoding leaves no file
// behind.
std::string Save(const QImage& picture, const std::string& directory, const std::string& name,
                 std::string* problem) {
  // Returns the empty path that means failure, so each refusal is one statement; a null problem is
  // allowed.
  const auto refuse = [problem](std::string why) {
    if (problem != nullptr) *problem = std::move(why);
    return std::string();
  };
  if (directory.empty()) return refuse("there is no home directory for them");
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return refuse("the directory cannot be created: " + error.message());
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) return refuse("the picture cannot be made into a PNG");

  // Cuts the four characters of ".png", so a second "Demo-2025-01-31-142503.png" becomes
  // "Demo-2025-01-31-142503-2.png".
  const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
  for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
    const std::string path =
        directory + "/" + (suffix == 1 ? name : stem + "-" + std::to_string(suffix) + ".png");
    if (Exists(path)) continue;
    if (!WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(png.constData()),
                             static_cast<size_t>(png.size()), problem)) {
      // A failed write ends the search; further suffixes are not tried.
      return {};
    }
    return path;
  }
  return refuse("every name for this second is taken");
}

}  // namespace Screenshots
