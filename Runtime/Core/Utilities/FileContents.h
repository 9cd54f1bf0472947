#pragma once
// Whole-file reads and writes. Relative paths are resolved against the base
// directory. A folder where a file is expected fails like a missing file.
// Where an error is asked for it gets the system's reason, such as "Is a
// directory" or "No such file or directory"; nothing here logs except the
// writer's File.

#include <cstddef>
#include <cstdint>
#include <string>

// Length in bytes; 0 when the file cannot be opened or is a folder.
int64_t GetFileLength(const std::string& path);
// The whole file; false (and an empty string) when it cannot be opened, is a
// folder or fewer bytes than its length could be read.
bool ReadStringFromFile(std::string* output, const std::string& path, std::string* error = nullptr);
// True when the file holds at least size bytes and the first size were read.
bool ReadFromFile(const std::string& path, void* buffer, size_t size);
// Creates or truncates the file; true when every byte reached the file.
bool WriteBytesToFile(const void* data, size_t size, const std::string& path, std::string* error = nullptr);
