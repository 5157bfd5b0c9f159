// SPDX-License-Identifier: MIT
// Zip archives for the tests, written with libzip: entries of given bytes, stored or
// deflated; a test that includes this links PkgConfig::LIBZIP.
#pragma once

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

struct ZipEntry {
  std::string name;
  std::string bytes;
  bool deflated = true;
};

// Writes `entries` as the archive `path`; false when libzip refused any step.
inline bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;
  bool ok = true;
  for (const ZipEntry& entry : entries) {
    if (!entry.name.empty() && entry.name.back() == '/') {
      ok = ok && zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
      continue;
    }
    // The source reads the entry's bytes when the archive is closed, below.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index =
        source != nullptr ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8)
                          : -1;
    if (index < 0) {
      if (source != nullptr) zip_source_free(source);
      ok = false;
      continue;
    }
    ok = ok && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                        entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) == 0;
  }
  if (!ok) {
    zip_discard(archive);
    return false;
  }
  return zip_close(archive) == 0;
}
