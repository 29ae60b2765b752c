/*
 * Creates a temporary file beside the target and renames it once its bytes are complete. The
 * caller takes the descriptor, lets a writer fill and close the file, then calls Commit.
 * Destruction before that deletes the temporary file.
 */
#include "tools/preview/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "tools/preview/failure.h"

namespace preview {
namespace {

std::string TemporaryPattern(const std::string& target) {
  const std::filesystem::path path(target);
  // For out/a.gif this is out/.a.gif.XXXXXX; the same folder keeps the rename within one file
  // system.
  return (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
}

Failure CannotWrite(const std::string& target, int error) {
  return Failure("cannot write '" + target + "': " + std::strerror(error));
}

// mkstemp makes the file private to its owner; a finished preview gets the mode
// any new file would, as the umask allows.
void UsualMode(int descriptor) {
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  const std::string pattern = TemporaryPattern(target_);
  // mkstemp replaces the X's in place, so it needs a writable, zero-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  descriptor_ = mkstemp(name.data());
  if (descriptor_ < 0) throw CannotWrite(target_, errno);
  temporary_ = name.data();
  UsualMode(descriptor_);
}

PendingFile::~PendingFile() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!committed_) std::remove(temporary_.c_str());
}

int PendingFile::ReleaseDescriptor() {
  const int descriptor = descriptor_;
  // Marks the descriptor as given away, so the destructor does not close it a second time.
  descriptor_ = -1;
  return descriptor;
}

void PendingFile::Commit() {
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw CannotWrite(target_, errno);
  committed_ = true;
}

}  // namespace preview
