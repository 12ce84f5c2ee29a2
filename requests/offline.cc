#include "requests/offline.h"

#include "formats/index_records.h"
#include "platform/file.h"
#include "requests/admit.h"
#include "requests/helpers.h"
#include "requests/search.h"
#include "requests/session.h"

namespace requests {

namespace {

// Replaces the requested names by the names of the offline-request lines.
void NamesFromOfflineText(RequestSession& s) {
  s.count = 0;
  size_t pos = 0;
  while (pos < s.offlineText.size()) {
    size_t end = s.offlineText.find("\r\n", pos);
    if (end == std::string::npos) end = s.offlineText.size();
    std::string line = s.offlineText.substr(pos, end - pos);
    pos = end + 2;
    ++s.count;
    if (static_cast<int>(s.names.size()) <= s.count) s.names.resize(s.count + 1);
    std::string name = line.substr(0, 12);
    s.names[s.count].name = CleanCutNulInPlace(name);
    s.names[s.count].password.clear();
  }
  for (size_t i = s.count + 1; i < s.names.size(); ++i) s.names[i] = RequestedName{};
  s.offlineText.clear();
}

int64_t RecordsIn(RequestSession& s, const std::string& path) {
  platform::File f;
  OpenDataFile(s, path, kReadRecordsShared, f, formats::FileListRecord::kSize);
  return f.Lof() / formats::FileListRecord::kSize;
}

}  // namespace

void QueueOfflineRequests(RequestSession& s) {
  if (s.offlineText.empty()) return;
  // The queue file gets the lines as they are.
  {
    platform::File f;
    OpenDataFile(s, s.homeDir + "OFFL_URQ." + s.taskText, kAppendShared, f);
    f.Print(s.offlineText);
    f.Close();
  }
  if (s.offlineMode == 1) s.report += s.Text(MessageId::kQueuedOffline) + kCrLf;
  // The names not found are the ones looked for on the CD-ROM volumes.
  NamesFromOfflineText(s);
  // The volume lists.
  if (s.offlineMode <= 1) return;
  if (!FileExists(s.cdVolStem + "*.zov")) return;
  for (int v = 1; v <= 255; ++v) {
    std::string hex = formats::VolumeHex(v);
    std::string vol = s.cdVolStem + hex + ".zov";
    std::string dir = s.cdDirStem + hex + ".zov";
    if (!FileExists(vol) || !FileExists(dir)) continue;
    // A list without any file record is skipped.
    if (RecordsIn(s, vol) < 2) continue;
    s.report += s.Text(MessageId::kOnCdromVolume) + " " + hex + kCrLf;
    s.indexPath = vol;
    s.dirListPath = dir;
    s.searchPass = 1;
    SearchIndex(s);
    if (s.offlineText.empty()) return;
    // The names not found on this volume are looked for on the next one.
    NamesFromOfflineText(s);
  }
  // Names found nowhere, each reported by its text before the first
  // wildcard (NEWS*.ZIP as NEWS).
  for (int slot = 1; slot <= s.count; ++slot) {
    std::string cut = s.names[slot].name;
    size_t star = cut.find('*');
    if (star != std::string::npos) cut.resize(star);
    size_t q = cut.find('?');
    if (q != std::string::npos) cut.resize(q);
    if (!AdmittedPathsContain(s, cut))
      s.report += cut + " " + s.Template(TemplateId::kNotFoundOffline) + kCrLf;
  }
}

}  // namespace requests
