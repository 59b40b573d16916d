#pragma once

// Package files: several item records for different places of the data tree behind a 40-byte
// header and a list of item paths. The system only reads them.
//
//   offset 0  TotalSize, 4 Magic, 8 AppFileCode, 12 VersionCode, 16 CreationDate (days),
//          20 five reserved words, 40 the paths (16-bit count, then 16-bit length and
//          characters each), then one item record per path in the order of the paths.
//
// An item path is comma text of class codes and names in pairs, at least two pairs: the first
// selects a root by class code, every further pair names one level below. Importing never
// overwrites: the imported item is created beside the one of its name, which is renamed with
// "[old]" appended.

#include <cstdint>
#include <string>
#include <vector>

class TKCItem;
class TStringList;

// The same header checks and error text as ReadObjectFileHeader; on success Paths is cleared
// and filled, and the answer is the position after the paths (null on failure).
const uint8_t* ReadPackageHeader(const uint8_t* Buffer, uint32_t Size, int32_t AppFileCode,
                                 bool Lenient, TStringList& Paths, std::string& Error, double& Date,
                                 int32_t& VersionCode);

// The item that receives the record of Path: always a new one (see above). False for a path
// that names no place the roots allow, and for a damaged one (a code token that is not wholly
// a number, an odd number of tokens).
bool ResolvePackagePath(const std::string& Path, const std::vector<TKCItem*>& Roots,
                        TKCItem*& Item);

// Reads one record per path from Position (advanced past them; End is the end of the data)
// into the items the paths resolve to, and stores each item as the object of its path. A
// record of a path that does not resolve is passed over. Every record is checked first: a
// damaged or missing one, or one of another class than its path names, raises before anything
// in the tree changes. The records are read as imports (TKCRecordSource::rsImport).
std::string UnpackPackageItems(const std::vector<TKCItem*>& Roots, const uint8_t*& Position,
                               const uint8_t* End, TStringList& Paths);

std::string ImportPackageFile(const std::vector<TKCItem*>* Roots, int32_t AppFileCode,
                              int32_t VersionCode, bool UseDialog, bool Lenient,
                              const std::string& Title, const std::string& Filter,
                              const std::string& DefaultExt, const std::string& FileName,
                              const std::string& Dir);
