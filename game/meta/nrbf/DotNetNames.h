#pragma once
// Type names exactly as the .NET Framework 4.x core library writes them for the collections
// the save file holds. A reader on the other side resolves these names itself, so one wrong
// character makes the whole file unreadable there.
#include <string>

namespace nrbf::names {

inline const std::string kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline const std::string kString = "[System.String, " + kCoreLibrary + "]";
inline const std::string kInt32 = "[System.Int32, " + kCoreLibrary + "]";

inline const std::string kListOfString = "System.Collections.Generic.List`1[" + kString + "]";
inline const std::string kDictionaryStringInt32 =
    "System.Collections.Generic.Dictionary`2[" + kString + "," + kInt32 + "]";
inline const std::string kStringEqualityComparer =
    "System.Collections.Generic.GenericEqualityComparer`1[" + kString + "]";
inline const std::string kKeyValuePairStringInt32 =
    "System.Collections.Generic.KeyValuePair`2[" + kString + "," + kInt32 + "]";
inline const std::string kKeyValuePairStringInt32Array = kKeyValuePairStringInt32 + "[]";

// Prefixes a reader accepts, so files written against another version of the core library
// (other Version= or assembly strings) still load.
inline const std::string kListOfStringPrefix = "System.Collections.Generic.List`1[[System.String,";
inline const std::string kDictionaryStringPrefix = "System.Collections.Generic.Dictionary`2[[System.String,";
inline const std::string kInt32Argument = "[System.Int32,";

}  // namespace nrbf::names
