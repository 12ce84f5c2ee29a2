#include "requests/offline.h"

#include "formats/index_records.h"
#include "formats/text_rules.h"
#include "platform/file.h"
#include "requests/admit.h"
#include "requests/data_file.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/search.h"
#include "requests/session.h"
#include "shared/open_specs.h"

namespace requests {

namespace {

// Replaces the requested names by the names of the offline-request lines.
void NamesFromOfflineText(IndexSearch& index, RequestList& request) {
  request.count = 0;
  size_t pos = 0;
  while (pos < index.offlineText.size()) {
    size_t end = index.offlineText.find("\r\n", pos);
    if (end == std::string::npos) end = index.offlineText.size();
    std::string line = index.offlineText.substr(pos, end - pos);
    pos = end + 2;
    ++request.count;
    if (static_cast<int>(request.names.size()) <= request.count)
      request.names.resize(request.count + 1);
    std::string name = line.substr(0, 12);
    request.names[request.count].name = formats::CleanCutNulInPlace(name);
    request.names[request.count].password.clear();
  }
  for (size_t i = request.count + 1; i < request.names.size(); ++i)
    request.names[i] = RequestedName{};
  index.offlineText.clear();
}

int64_t RecordsIn(RunLog& log, const std::string& path) {
  platform::File f;
  OpenDataFile(log, path, kReadRecordsShared, f, formats::FileListRecord::kSize);
  return f.Lof() / formats::FileListRecord::kSize;
}

// The queue file gets the offline-request lines as they are.
void AppendToOfflineQueue(RunLog& log, const RunPaths& paths, const Invocation& run,
                          const IndexSearch& index) {
  platform::File f;
  OpenDataFile(log, paths.homeDir + "OFFL_URQ." + run.taskText, shared::kAppendShared, f);
  f.Print(index.offlineText);
  f.Close();
}

// What the search of the volume lists leaves.
enum class VolumesOutcome {
  AllFound,     // every name was found on a volume
  NamesLeft,    // names are left that no volume holds
  SearchEnded,  // a refusal ended the search of the names
};

// Searches the CD-ROM volumes whose lists are there for the names not found
// yet, one volume after the other.
VolumesOutcome SearchVolumeLists(RequestSession& s) {
  for (int v = 1; v <= 255; ++v) {
    std::string hex = formats::VolumeHex(v);
    std::string vol = s.paths.cdVolStem + hex + ".zov";
    std::string dir = s.paths.cdDirStem + hex + ".zov";
    if (!FileExists(vol) || !FileExists(dir)) continue;
    // A list without any file record is skipped.
    if (RecordsIn(s.step.log, vol) < 2) continue;
    s.outputs.report += s.texts.Text(MessageId::kOnCdromVolume) + " " + hex + kCrLf;
    s.index.path = vol;
    s.index.dirListPath = dir;
    s.index.pass = 1;
    if (SearchIndex(s) == SearchFlow::Ended) return VolumesOutcome::SearchEnded;
    if (s.index.offlineText.empty()) return VolumesOutcome::AllFound;
    // The names not found on this volume are looked for on the next one.
    NamesFromOfflineText(s.index, s.request);
  }
  return VolumesOutcome::NamesLeft;
}

// Names found nowhere, each reported by its text before the first wildcard
// (NEWS*.ZIP as NEWS).
void ReportNamesFoundNowhere(const RequestList& request, const CallTotals& totals,
                             const Texts& texts, Outputs& out) {
  for (int slot = 1; slot <= request.count; ++slot) {
    std::string cut = request.names[slot].name;
    size_t star = cut.find('*');
    if (star != std::string::npos) cut.resize(star);
    size_t q = cut.find('?');
    if (q != std::string::npos) cut.resize(q);
    if (!AdmittedPathsContain(totals, cut))
      out.report += cut + " " + texts.Template(TemplateId::kNotFoundOffline) + kCrLf;
  }
}

}  // namespace

SearchFlow QueueOfflineRequests(RequestSession& s) {
  if (s.index.offlineText.empty()) return SearchFlow::GoesOn;
  AppendToOfflineQueue(s.step.log, s.paths, s.run, s.index);
  if (s.setup.offlineMode == 1) s.outputs.report += s.texts.Text(MessageId::kQueuedOffline) + kCrLf;
  // The names not found are the ones looked for on the CD-ROM volumes.
  NamesFromOfflineText(s.index, s.request);
  if (s.setup.offlineMode <= 1 || !FileExists(s.paths.cdVolStem + "*.zov"))
    return SearchFlow::GoesOn;
  const VolumesOutcome volumes = SearchVolumeLists(s);
  if (volumes == VolumesOutcome::SearchEnded) return SearchFlow::Ended;
  if (volumes == VolumesOutcome::NamesLeft)
    ReportNamesFoundNowhere(s.request, s.totals, s.texts, s.outputs);
  return SearchFlow::GoesOn;
}

}  // namespace requests
