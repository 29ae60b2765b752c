// A file written in full or not at all. The bytes go to a hidden temporary file
// beside the target, which takes the target's name only once complete, so a
// failure part way leaves nothing under that name and no half-written file.
#pragma once

#include <string>

namespace preview {

class PendingFile {
 public:
  // Creates the temporary file; throws Failure when the target's folder is not writable.
  explicit PendingFile(std::string target);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile(PendingFile&&) = delete;
  PendingFile& operator=(PendingFile&&) = delete;
  // Removes the temporary file unless committed.
  ~PendingFile();

  // The open file, for a writer that takes it over and closes it.
  int ReleaseDescriptor();
  // Gives the finished file the target's name; throws Failure.
  void Commit();

  [[nodiscard]] const std::string& temporary_path() const { return temporary_; }

 private:
  std::string target_;
  std::string temporary_;
  int descriptor_ = -1;
  bool committed_ = false;
};

}  // namespace preview
