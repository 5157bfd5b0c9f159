// SPDX-License-Identifier: MIT
#include "host/files/cartridge_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "host/files/image_file.h"

namespace {

// Finds and inflates cartridge images in zip archives, and chooses between an archive and a plain
// file. ReadCartridgeImage asks IsZipArchivePath first, then goes to ReadArchiveImage or
// ReadImageFile. Listing and reading each build their own OpenArchive, whose constructor loads the
// file, opens it and collects the image entries; nothing is kept between calls, so a name listed
// earlier is looked up afresh. Failures travel as text in problem, which is empty on success.
constexpr const char* kImageExtensions[] = {".rom", ".col", ".bin"};

// Folds only A to Z, whatever the locale: "GAME.Rom" ends with ".rom". The length is checked
// first, since a shorter text would put the start of the comparison before its beginning.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  if (text.size() < length) return false;
  return std::equal(
      text.end() - static_cast<std::ptrdiff_t>(length), text.end(), suffix, [](char a, char b) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        return lower(a) == lower(b);
      });
}

bool IsImageName(const std::string& name) {
  if (name.empty() || name.back() == '/') return false;
  return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                     [&name](const char* extension) { return EndsWithNoCase(name, extension); });
}

// An entry's name as a message shows it: control characters, which a crafted archive may
// hold, as "?".
std::string Shown(const std::string& name) {
  // For messages only; lookups compare the raw name. The unsigned cast below keeps bytes from 0x80
  // up, as in UTF-8 names, from counting as negative and turning into "?".
  std::string shown = name;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

struct ZipCloser {
  // Discarding closes the archive without writing anything back.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// An archive opened from its bytes, which it keeps.
class OpenArchive {
 public:
  explicit OpenArchive(const std::string& path) {
    bytes = ReadImageFile(path, kMaxArchiveBytes);
    if (!bytes.data) {
      problem = bytes.problem;
      return;
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer's ownership with bytes; libzip reads from it for as long as the
    // archive is open.
    zip_source_t* source = zip_source_buffer_create(bytes.data.get(), bytes.length, 0, &error);
    if (source != nullptr) {
      archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
      // An opened archive owns its source; after a failed open the source is still ours to free.
      if (!archive) zip_source_free(source);
    }
    // Also reached when the source could not be made. The message is built before zip_error_fini
    // releases the error.
    if (!archive) {
      problem =
          std::string("it is not a zip archive that can be read: ") + zip_error_strerror(&error);
    }
    zip_error_fini(&error);
    if (!archive) return;
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    if (entries < 0 || static_cast<uint64_t>(entries) > kMaxArchiveEntries) {
      problem = "the archive has " + std::to_string(entries) + " entries, more than the " +
                std::to_string(kMaxArchiveEntries) + " a cartridge archive may have";
      archive.reset();
      return;
    }
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(entries); ++i) {
      const char* name = zip_get_name(archive.get(), i, 0);
      // The index is kept because two entries may share a name, and Read opens by index.
      if (name != nullptr && IsImageName(name)) images.push_back({name, i});
    }
  }

  struct Image {
    std::string name;
    zip_uint64_t index;
  };

  // Needs an archive that opened without a problem and an image from its own list. The result owns
  // its buffer, so it outlives the archive.
  ImageData Read(const Image& image, uint32_t maxLength) const {
    ImageData result;
    const std::string name = Shown(image.name);
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive.get(), image.index, 0, &info) != 0 ||
        (info.valid & ZIP_STAT_SIZE) == 0) {
      result.problem = "its image " + name + " cannot be examined: " + zip_strerror(archive.get());
      return result;
    }
    if ((info.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && info.encryption_method != ZIP_EM_NONE) {
      result.problem = "its image " + name + " is encrypted";
      return result;
    }
    // Bounded before anything is inflated: a small archive may claim a huge image.
    if (info.size == 0) {
      result.problem = "its image " + name + " is empty";
      return result;
    }
    if (info.size > maxLength) {
      // Three characters are cut from the front of the clause so that the image's name can stand
      // in their place; the wording of TooLongClause must keep to that.
      result.problem = "its image " + name + " " + TooLongClause(info.size, maxLength).substr(3);
      return result;
    }
    // Fits, as the size was just held to a 32-bit limit.
    const auto size = static_cast<uint32_t>(info.size);
    // Without nothrow a lack of memory would throw instead of becoming a problem. The bytes start
    // out unset, and the buffer is handed on only once all of them are read.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer) {
      result.problem = "there is not enough memory to read it";
      return result;
    }
    const std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index(archive.get(), image.index, 0));
    if (!file) {
      result.problem = "its image " + name + " cannot be read: " + zip_strerror(archive.get());
      return result;
    }
    // The whole entry, and a byte more to see that it ends where its size says: libzip
    // checks the checksum once the data ends.
    uint32_t done = 0;
    uint8_t extra = 0;
    zip_int64_t got = 0;
    // One zip_fread may give less than asked for; 0 is the end and a negative result an error.
    while (done < size && (got = zip_fread(file.get(), buffer.get() + done, size - done)) > 0) {
      done += static_cast<uint32_t>(got);
    }
    // After this, got is 0 only for an entry that ends on time. With a size of 8192: 8192 bytes
    // then 0 is accepted, 8192 then 1 is too long, and an end after 8000 skips this read and is
    // too short.
    if (got >= 0 && done == size) got = zip_fread(file.get(), &extra, 1);
    if (got < 0 || done != size || got != 0) {
      // The error is tested first, because a failed read usually leaves done short as well.
      const std::string why = got < 0        ? zip_file_strerror(file.get())
                              : done != size ? "it is shorter than its size says"
                                             : "it is longer than its size says";
      result.problem = "its image " + name + " is damaged: " + why;
      return result;
    }
    result.data = std::move(buffer);
    result.length = size;
    return result;
  }

  // Declared before archive so that it is destroyed after it: the open archive still reads from
  // these bytes.
  ImageData bytes;
  std::unique_ptr<zip_t, ZipCloser> archive;
  std::vector<Image> images;
  std::string problem;
};

std::string NameList(const std::vector<OpenArchive::Image>& images) {
  std::string list;
  for (size_t i = 0; i < images.size(); ++i) {
    // Three names read "a, b and c".
    if (i > 0) list += i + 1 == images.size() ? " and " : ", ";
    list += Shown(images[i].name);
  }
  return list;
}

}  // namespace

bool IsZipArchivePath(const std::string& path) {
  // The name alone decides, so a missing or broken .zip is reported as an archive's problem.
  if (EndsWithNoCase(path, ".zip")) return true;
  const ImageData start = ReadImageFileStart(path.c_str(), 4);
  // An unreadable or very short file counts as no archive; ReadCartridgeImage then lets
  // ReadImageFile say what is wrong with it.
  if (!start.data || start.length < 4) return false;
  const uint8_t* b = start.data.get();
  // A local file header, or the end record of an archive with no entries.
  return b[0] == 'P' && b[1] == 'K' && ((b[2] == 3 && b[3] == 4) || (b[2] == 5 && b[3] == 6));
}

ArchiveImages ListArchiveImages(const std::string& path) {
  const OpenArchive archive(path);
  ArchiveImages result;
  result.problem = archive.problem;
  // Raw names, not Shown ones, since ReadArchiveImage compares them exactly.
  for (const OpenArchive::Image& image : archive.images) result.names.push_back(image.name);
  return result;
}

ImageData ReadArchiveImage(const std::string& path, const std::string& entry, uint32_t maxLength) {
  const OpenArchive archive(path);
  ImageData result;
  if (!archive.problem.empty()) {
    result.problem = archive.problem;
    return result;
  }
  if (archive.images.empty()) {
    result.problem = "the archive holds no cartridge image (.rom, .col or .bin)";
    return result;
  }
  if (entry.empty()) {
    if (archive.images.size() == 1) return archive.Read(archive.images.front(), maxLength);
    result.problem = "the archive holds " + std::to_string(archive.images.size()) +
                     " cartridge images, " + NameList(archive.images) + ", and none was chosen";
    return result;
  }
  for (const OpenArchive::Image& image : archive.images) {
    // With duplicate names the first in the archive's order is taken.
    if (image.name == entry) return archive.Read(image, maxLength);
  }
  result.problem = "the archive holds no cartridge image named " + Shown(entry);
  return result;
}

ImageData ReadCartridgeImage(const std::string& path, const std::string& entry,
                             uint32_t maxLength) {
  if (IsZipArchivePath(path)) return ReadArchiveImage(path, entry, maxLength);
  // Refused rather than ignored, so that the caller does not get a different image from the one
  // named.
  if (!entry.empty()) {
    ImageData result;
    result.problem = "it is not a zip archive, so it holds no image named " + Shown(entry);
    return result;
  }
  return ReadImageFile(path, maxLength);
}
