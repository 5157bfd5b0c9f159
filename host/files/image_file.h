// SPDX-License-Identifier: MIT
// Reading a cartridge, boot ROM or state image from a file without letting the file's kind
// change what the read does: FIFOs and devices are refused rather than waited on, and a
// size limit keeps a wrong file from taking all memory.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/image_data.h"

// Reads a whole regular file of 1 to `maxLength` bytes.
ImageData ReadImageFile(const char* path, uint32_t maxLength);
inline ImageData ReadImageFile(const std::string& path, uint32_t maxLength) {
  return ReadImageFile(path.c_str(), maxLength);
}

// A regular file of 0 to `maxLength` bytes (a script, which may be empty); an empty file
// gives data of no bytes.
ImageData ReadTextFile(const char* path, uint32_t maxLength);
inline ImageData ReadTextFile(const std::string& path, uint32_t maxLength) {
  return ReadTextFile(path.c_str(), maxLength);
}

// The first `count` bytes of a regular file (fewer when it is shorter), under the same
// rules; a file of any length is taken.
ImageData ReadImageFileStart(const char* path, uint32_t count);

// `what` followed by the reason errno gives ("the file cannot be opened: Permission denied").
std::string ErrnoClause(const std::string& what);

// A refusal's clause as the sentence that follows a refusal's message ("The file ... is not
// a valid ColecoVision cartridge ROM image."): "It is ... ."
std::string ProblemSentence(std::string clause);
