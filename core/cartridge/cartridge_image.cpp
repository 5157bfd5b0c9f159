#include "core/cartridge/cartridge_image.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/bus/image_data.h"

namespace {

bool HasHeader(const uint8_t* at) {
  return (at[0] == 0xAA && at[1] == 0x55) || (at[0] == 0x55 && at[1] == 0xAA);
}

std::string Bytes(const uint8_t* at) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02X %02X", at[0], at[1]);
  return text;
}

// Why an image is none of the two kinds, as a clause; empty when it is one.
std::string Problem(const uint8_t* data, uint32_t length, CartridgeType& type) {
  constexpr uint32_t kBank = CartridgeImage::kBankSize;
  const std::string size = std::to_string(length) + " bytes long";
  const std::string standard = std::to_string(CartridgeImage::kMaxStandardLength);
  if (data == nullptr || length == 0) return "the image is empty";
  if (length < 2) return "it has no cartridge header: it is 1 byte long";
  if (length > CartridgeImage::kMaxMegaCartLength) {
    return TooLongClause(length, CartridgeImage::kMaxMegaCartLength);
  }
  if (length <= CartridgeImage::kMaxStandardLength) {
    if (!HasHeader(data)) {
      return "it has no cartridge header: it starts with " + Bytes(data) + ", not AA 55 or 55 AA";
    }
    type = CartridgeType::Standard;
    return {};
  }
  // Over 32 KB only a bank-switched image can be a cartridge.
  if (HasHeader(data)) {
    return "it is " + size + " with a cartridge header at its start: an image over " + standard +
           " bytes must be bank-switched, with its header at the start of its last bank instead";
  }
  if (length % kBank != 0) {
    return "it has no cartridge header: it is " + size + ", over " + standard +
           " bytes but no whole number of " + std::to_string(kBank) + "-byte banks";
  }
  const uint8_t* lastBank = data + length - kBank;
  if (!HasHeader(lastBank)) {
    char offset[16];
    std::snprintf(offset, sizeof(offset), "%X", length - kBank);
    return "it has no cartridge header: it is " + size + " and has " + Bytes(data) +
           " at its start and " + Bytes(lastBank) + " at the start of its last " +
           std::to_string(kBank) + " bytes (offset " + offset + "), not AA 55 or 55 AA";
  }
  type = CartridgeType::MegaCart;
  return {};
}

}  // namespace

CartridgeImage MakeCartridgeImage(const uint8_t* data, uint32_t length) {
  CartridgeImage image;
  CartridgeType type = CartridgeType::None;
  image.problem = Problem(data, length, type);
  if (!image.problem.empty()) return image;

  uint32_t size = CartridgeImage::kMaxStandardLength;
  uint32_t banks = 0;
  const uint32_t used = length / CartridgeImage::kBankSize;
  if (type == CartridgeType::MegaCart) {
    banks = 1;
    while (banks < used) banks *= 2;
    size = banks * CartridgeImage::kBankSize;
  }
  image.rom.reset(new (std::nothrow) uint8_t[size]);
  if (!image.rom) {
    image.problem = "there is not enough memory for it";
    return image;
  }
  std::copy_n(data, length, image.rom.get());
  std::fill(image.rom.get() + length, image.rom.get() + size, uint8_t{0xFF});
  image.type = type;
  image.length = length;
  image.banks = banks;
  image.fixedBank = banks != 0 ? used - 1 : 0;
  return image;
}

const char* CartridgeTypeName(CartridgeType type) {
  switch (type) {
    case CartridgeType::Standard: return "standard";
    case CartridgeType::MegaCart: return "megacart";
    case CartridgeType::None: break;
  }
  return "none";
}
