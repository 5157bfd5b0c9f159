// SPDX-License-Identifier: MIT
#include "frontends/desktop/state_slots.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <filesystem>
#include <system_error>

#include "core/machine/console_machine.h"
#include "host/files/user_paths.h"

namespace StateSlots {

namespace {

std::string SlotFile(const CartridgeDigest& cartridge, int slot, const char* extension) {
  const std::string directory = Directory(cartridge);
  if (directory.empty()) return {};
  return directory + "slot-" + std::to_string(slot) + extension;
}

}  // namespace

std::string Directory(const CartridgeDigest& cartridge) {
  const std::string data = XdgDataHome();
  if (data.empty()) return {};
  return data + "/zantorwin/states/" + DigestHex(cartridge) + "/";
}

std::string StatePath(const CartridgeDigest& cartridge, int slot) {
  return SlotFile(cartridge, slot, ".state");
}

std::string PicturePath(const CartridgeDigest& cartridge, int slot) {
  return SlotFile(cartridge, slot, ".png");
}

Info Read(const CartridgeDigest& cartridge, int slot) {
  Info info;
  const std::string path = StatePath(cartridge, slot);
  const QFileInfo file(QString::fromStdString(path));
  if (slot < 1 || slot > kSlots || !file.isFile()) return info;
  info.used = true;
  // The state's own time, which a copy or a backup keeps; a format 1 header has none (nor
  // has a file that is no state), so the file's time stands in.
  StateHeader header;
  if (ReadStateFileHeader(path, header, nullptr) && header.hasSavedAt) {
    info.saved = QDateTime::fromSecsSinceEpoch(header.savedAt);
  } else {
    info.saved = file.lastModified();
  }
  return info;
}

QImage ReadPicture(const CartridgeDigest& cartridge, int slot) {
  if (slot < 1 || slot > kSlots) return {};
  QImageReader reader(QString::fromStdString(PicturePath(cartridge, slot)), "PNG");
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > int(kFrameWidth) || size.height() > int(kFrameHeight)) {
    return {};
  }
  return reader.read();
}

QImage Picture(VideoDisplay& video) {
  QImage picture(int(kFrameWidth), int(kFrameHeight), QImage::Format_RGB32);
  picture.fill(Qt::black);
  // The host display's own 32-bit layout: rendering here cannot leave it another one.
  const PixelLayout layout = MakePixelLayout(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
  video.Render(picture.bits(), 32, static_cast<int32_t>(picture.bytesPerLine()), &layout);
  return picture;
}

bool Save(ConsoleMachine& machine, const CartridgeDigest& cartridge, int slot,
          std::string* problem) {
  const std::string path = StatePath(cartridge, slot);
  if (slot < 1 || slot > kSlots || path.empty()) {
    if (problem != nullptr) *problem = "there is no directory for save states";
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(Directory(cartridge), error);
  if (error) {
    if (problem != nullptr) {
      *problem = "cannot create the directory " + Directory(cartridge) + ": " + error.message();
    }
    return false;
  }
  const std::vector<uint8_t> image = SaveStateImage(machine, cartridge);
  if (image.empty()) {
    if (problem != nullptr) *problem = "the machine is not set up";
    return false;
  }
  if (!WriteFileAtomically(path, image.data(), image.size(), problem)) return false;

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  const QImage small = Picture(machine.GetVideoProcessor())
                           .scaled(int(kFrameWidth) / 2, int(kFrameHeight) / 2,
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (!small.save(&buffer, "PNG")) {
    if (problem != nullptr) *problem = "cannot make the slot's picture";
    return false;
  }
  return WriteFileAtomically(PicturePath(cartridge, slot),
                             reinterpret_cast<const uint8_t*>(png.constData()),
                             static_cast<size_t>(png.size()), problem);
}

bool Load(ConsoleMachine& machine, const CartridgeDigest& cartridge, int slot,
          std::string* problem) {
  if (!Read(cartridge, slot).used) {
    if (problem != nullptr) *problem = "the slot is empty";
    return false;
  }
  return LoadStateFile(machine, cartridge, StatePath(cartridge, slot), problem);
}

}  // namespace StateSlots
