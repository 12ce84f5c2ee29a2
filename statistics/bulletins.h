// The top-ten bulletins: each as plain CP437 text with box-drawing
// characters (.asc) and as a coloured ANSI screen (.ans) in the home
// directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "statistics/rankings.h"
#include "statistics/run.h"

namespace statistics {

enum class BulletinKind { Yesterday, Month, Overall, Files };

// One of the ten most requested files: its whole path and how often it was
// served.
struct FileCount {
  std::string path;
  int64_t count = 0;
};

struct Bulletin {
  std::string stem;                    // "zovtop_d", ...
  std::vector<std::string> mailLines;  // top, title, separator, empty, column line, empty,
                                       // the ten rows and the bottom line
  std::string plainText;               // the whole .asc file
  std::string ansiText;                // the whole .ans file
};

// The 30 characters that name the program at the start of each ANSI title.
extern const std::string kBannerField;

// The bulletin of a requester ranking (Yesterday, Month or Overall).
Bulletin BuildRequesterBulletin(BulletinKind kind, const RankResult& result, const RunDates& dates);
// The bulletin of the most requested files (up to ten entries).
Bulletin BuildFilesBulletin(const std::vector<FileCount>& top, const RunDates& dates);

// Writes both files of the bulletin into the home directory, each anew.
void WriteBulletin(const RunPaths& paths, RunLog& log, const Bulletin& b);

}  // namespace statistics
