#pragma once

// An archive read back for a test: entry name -> content; empty when it cannot be opened.
#include <filesystem>
#include <map>
#include <string>

#include <zip.h>

namespace telvaran::test {

inline std::map<std::string, std::string> entriesOf(const std::filesystem::path& zipFile) {
    std::map<std::string, std::string> entries;
    int code = 0;
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries[stat.name] = bytes;
    }
    zip_discard(archive);
    return entries;
}

} // namespace telvaran::test
