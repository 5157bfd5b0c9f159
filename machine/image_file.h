// Reading a cartridge or boot ROM image from a file without letting the file's kind change
// what the read does: FIFOs and devices are refused rather than waited on, and a size limit
// keeps a wrong file from taking all memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct ImageFile {
  std::unique_ptr<uint8_t[]> data;
  uint32_t length = 0;
  // Why the file could not be read, as a clause ("the file is empty"); empty on success.
  std::string problem;
};

// Reads a whole regular file of 1 to `maxLength` bytes.
ImageFile ReadImageFile(const char* path, uint32_t maxLength);

// `what` followed by the reason errno gives ("the file cannot be opened: Permission denied").
std::string ErrnoClause(const std::string& what);

// The clause of an image longer than its kind allows.
std::string TooLongClause(uint64_t length, uint64_t maxLength);

// A refusal's clause as the sentence that follows message 25: "It is ... ."
std::string ProblemSentence(std::string clause);
