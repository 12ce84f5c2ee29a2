#include "indexer/request_review.h"

#include <string>
#include <vector>

#include "formats/field.h"
#include "indexer/file_routines.h"
#include "indexer/offline_service.h"
#include "indexer/questions.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/screen.h"
#include "shared/open_specs.h"

namespace indexer {
namespace {

constexpr std::string_view kKeepQuestion = "Keep ? (Y/N)";
constexpr std::string_view kKeepAnswer = "y";
constexpr size_t kReviewRowWidth = 48;
constexpr int kReviewColumn = 16;
constexpr int kReviewAttribute = 3;

void ShowReviewRow(int row, std::string_view text) {
  platform::PrintAt(row, kReviewColumn, std::string(kReviewRowWidth, ' '), kReviewAttribute);
  platform::PrintAt(row, kReviewColumn, std::string(text), kReviewAttribute);
}

// Asks for every line of one list; the kept ones are appended to `kept`.
void ReviewList(RunTask& task, RunLog& log, const std::string& listPath, platform::File& kept) {
  log.currentFile = listPath;
  platform::File list = platform::File::Open(listPath, shared::kTextReadLocked);
  while (!list.Eof()) {
    std::string line = list.LineInput();
    if (line.empty()) continue;
    ShowReviewRow(kProgressStatusRow, line);
    ShowReviewRow(kProgressDetailRow, kKeepQuestion);
    std::string answer;
    AskYesNo(task, answer);
    if (answer == kKeepAnswer) kept.Print(line + "\r\n");
  }
  list.Close();
}

}  // namespace

void ReviewOfflineRequests(const RunPaths& paths, RunTask& task, RunLog& log) {
  const std::string tempPath = paths.homeDir + std::string(kReviewTempName);
  const std::string ownList = paths.homeDir + std::string(kOfflineListStem) + task.taskText;
  DeleteIfExists(tempPath, log.currentFile);
  std::vector<std::string> lists =
      platform::FindNames(paths.homeDir + std::string(kOfflineListPattern));
  log.currentFile = tempPath;
  platform::File kept = platform::File::Open(tempPath, shared::kAppendAlone);
  for (const std::string& name : lists) ReviewList(task, log, paths.homeDir + name, kept);
  int64_t keptBytes = kept.Lof();
  kept.Close();
  // The kept lines are put in place before the reviewed lists go, so that a
  // review cut short leaves every line in a list.
  log.currentFile = ownList;
  if (keptBytes > 0) {
    platform::ReplaceFile(tempPath, ownList);
  } else {
    DeleteIfExists(tempPath, log.currentFile);
    DeleteIfExists(ownList, log.currentFile);
  }
  const std::string ownName = formats::UpperAscii(std::string(kOfflineListStem) + task.taskText);
  for (const std::string& name : lists)
    if (formats::UpperAscii(name) != ownName) DeleteIfExists(paths.homeDir + name, log.currentFile);
}

}  // namespace indexer
