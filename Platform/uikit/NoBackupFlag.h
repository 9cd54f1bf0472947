#pragma once
// The file attribute that keeps a file out of the device's backup: the
// extended attribute "user.com.apple.MobileBackup" with the one-byte value 1.
// Where the file system refuses extended attributes the refusal is logged
// once per process and the call answers false. Any thread.

#include <string>

const char* const kNoBackupAttributeName = "user.com.apple.MobileBackup";

bool SetNoBackupFlag(const std::string& path);
// Removing an attribute the file does not have succeeds.
bool ResetNoBackupFlag(const std::string& path);
bool HasNoBackupFlag(const std::string& path);
