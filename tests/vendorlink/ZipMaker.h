#pragma once

#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace telvaran::test {

struct ZipItem {
    std::string Name; // ends with "/" for a folder
    std::string Bytes;
    bool Link = false; // a symbolic link whose target is Bytes
    unsigned Mode = 0; // Unix mode bits to record (S_IFREG is added); 0 records none
};

// Writes a package as any tool could, hostile names included; false when libzip fails.
inline bool MakeZip(const std::string& file, const std::vector<ZipItem>& items) {
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const auto& item : items) {
        zip_int64_t index = -1;
        if (!item.Name.empty() && item.Name.back() == '/') {
            index = zip_dir_add(archive, item.Name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, item.Bytes.data(), item.Bytes.size(), 0);
            index = zip_file_add(archive, item.Name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        if (item.Link)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        else if (item.Mode)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFREG | item.Mode) << 16);
    }
    return zip_close(archive) == 0;
}

} // namespace telvaran::test
