// DOS paths inside, host paths at the edges.
//
// The programs work on DOS paths ("E:\PUB\README.TXT", "\FIDO\X", "X:NAME",
// relative names) exactly as their rules build them.  This header maps them
// onto the host file system through the drive map (config.h), and converts
// host paths that arrive from outside into DOS form once, where they enter.
//
// Resolution of one DOS component in a host directory, first hit wins:
//   - the exact match: a host entry with exactly these bytes;
//   - the case-blind match: a host entry equal to it ignoring ASCII case (any
//     length, so long host names inside a converted host path round-trip);
//   - the 8.3 match: a host entry whose DOS name (DosNameOf) equals the
//     component cut to 8.3.
// Ties go to the smaller host name in byte order.  Components of a DOS path
// are cut to 8.3 as DOS does ("MCMAIL123.cfg" opens MCMAIL12.CFG) except where
// the case-blind match finds a longer host name; "." and ".." fold; a trailing
// "." drops.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when the text is a host path (begins with '/').
bool IsHostForm(std::string_view path);

// The one conversion of values arriving from outside (environment, command
// line, SRIF, mailer setup files, SETUP.ZOV text fields, list files the sysop
// prepares): a host path becomes DOS form by swapping the longest mapped host
// root for its drive and '/' for '\', keeping every component's spelling.
// When no mapped drive holds the path, Z: = / is added to the map first.
// Anything that is not host form is returned unchanged.
std::string ToDosForm(std::string_view value);

// The host path a DOS path names.  Relative and drive-relative paths go
// through the current drive and directories (dir.h).  A host-form path is
// accepted too (with '\' read as '/').
//   forCreate = false: every component must exist; errors 68 (drive not
//     mapped), 71 (host root missing / disc not ready), 76 (a directory
//     component missing), 53 (last component missing), 64 (bad name).
//   forCreate = true: the directories must exist; the last component may be
//     missing, and then it is spelt as the program spelt it (cut to 8.3 when
//     the path is in DOS form).  An existing entry keeps its on-disk name.
std::string ResolveHost(std::string_view dosPath, bool forCreate = false);

// Like ResolveHost(path, false) but answers instead of throwing.
std::optional<std::string> TryResolveHost(std::string_view dosPath);

// A path handed to a host program (response-list lines, file-attach
// subjects): host form with the real case of the entries on disk, a missing
// last component as spelt.  Under ZOVMAILERPATHS=dos the DOS path itself.
std::string HostPathForMailer(std::string_view dosPath);

// The DOS name under which a host directory entry is visible: the name when
// it already is a valid 8.3 name (1-8 base characters, optional 1-3
// extension, one dot at most, no leading dot, DOS-valid characters),
// upper-cased (ASCII only); nullopt for every other name.
std::optional<std::string> DosNameOf(std::string_view hostName);

// A valid DOS name character: letter, digit, one of ! # $ % & ' ( ) - @ ^ _ `
// { } ~, or a byte of 128 and above.
bool IsDosNameChar(unsigned char c);

// FCB-style matching of an 8.3 name against a DOS pattern with * and ?,
// compared without regard to ASCII case: ZOVIX.* matches ZOVIX.1, ZOVIX and
// ZOVIX.ERR, not ZOVIXP.1; '?' also matches the end of a field.
bool DosPatternMatch(std::string_view name, std::string_view pattern);

// The absolute, canonical DOS form of a path: drive, '\', components in
// upper case cut to 8.3 ("C:\FIDO\ZOVIX.RQ"; "E:\" for a root).  Relative
// paths go through the current drive and directory.  Throws 64 on a bad
// name, 76 when ".." climbs above the root.
std::string FullDosPath(std::string_view path);

}  // namespace platform
