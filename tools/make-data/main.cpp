// tarnova-make-data DIR: writes a complete data folder into DIR (--help says
// how to call it).
//
// Everything is written into DIR's sibling ".<name>.incomplete" and renamed
// to DIR when complete, so DIR is either whole or absent: a run stopped
// half-way (it takes minutes) leaves no partial data folder that a start
// would take for a real one. The next run removes such a leftover first. DIR
// may exist only as an empty folder; a folder with anything in it (a data
// folder with a user's results) is never touched.
#include "make_data.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

bool makeAll(const std::string &dir)
{
    std::error_code ec;
    fs::create_directories(dir + "/ResourceFiles", ec);
    if (!ec) fs::create_directories(dir + "/sounds", ec);
    if (!ec) fs::create_directories(dir + "/images.prod", ec);
    if (ec) {
        std::fprintf(stderr, "tarnova-make-data: cannot create folders in %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return false;
    }
    return makeSoundData(dir) && makePictureData(dir) && makeExerciseData(dir) && makeLessonData(dir) &&
           makeImages36(dir) && makeScoreViewLessons(dir) && makeIntroPictures(dir) && makeImages51(dir) &&
           makeIntroClips(dir) && makeCheckClips(dir);
}

} // namespace

constexpr const char *usage =
    "usage: tarnova-make-data DIR\n"
    "Writes a complete data folder into DIR, a folder that must not exist or be empty\n"
    "(and not the current folder: the folder is renamed into place when complete).\n"
    "A folder whose name starts with '-' is named as ./-name.\n";

int main(int argc, char **argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "tarnova-make-data: unknown option %s\n", argv[1]);
        std::fputs(usage, stderr);
        return 2;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        std::fputs(usage, stderr);
        return 2;
    }
    // The folder as it is meant: ".", ".." and symbolic links resolved, so
    // that the sibling and the rename name the real folder and its parent.
    std::error_code ec;
    fs::path target = fs::weakly_canonical(fs::absolute(fs::path(argv[1])), ec);
    if (ec) {
        std::fprintf(stderr, "tarnova-make-data: cannot resolve %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    if (!target.has_filename()) target = target.parent_path(); // "DIR/" names DIR
    const fs::path here = fs::current_path(ec);
    if (!ec && target == here) {
        std::fprintf(stderr,
                     "tarnova-make-data: %s is the folder you are in; the data folder is renamed into place when "
                     "complete, which cannot be done to it: name it from its parent (cd .. && tarnova-make-data "
                     "%s); nothing was written\n",
                     target.c_str(), target.filename().c_str());
        return 1;
    }
    const fs::path parent = target.parent_path();
    const fs::path work = parent / ("." + target.filename().string() + ".incomplete");

    // The folders above DIR are made when missing; one of them that is a
    // file is named as such (every later step would fail on it with a
    // "Not a directory" about a path the user never gave).
    for (fs::path above = parent;; above = above.parent_path()) {
        const fs::file_status st = fs::status(above, ec);
        if (fs::exists(st) && !fs::is_directory(st)) {
            std::fprintf(stderr, "tarnova-make-data: %s is not a folder, so %s cannot be made; nothing was written\n",
                         above.c_str(), target.c_str());
            return 1;
        }
        if (fs::exists(st) || above == above.parent_path()) break;
    }
    if (fs::exists(target, ec) && !(fs::is_directory(target, ec) && fs::is_empty(target, ec))) {
        std::fprintf(stderr,
                     "tarnova-make-data: %s exists and is not an empty folder; nothing was written (remove it, or "
                     "name a new folder)\n",
                     target.c_str());
        return 1;
    }
    fs::create_directories(parent, ec);
    if (ec) {
        std::fprintf(stderr, "tarnova-make-data: cannot make the folder %s: %s; nothing was written\n",
                     parent.c_str(), ec.message().c_str());
        return 1;
    }
    fs::remove_all(work, ec); // what an interrupted run left
    if (ec) {
        std::fprintf(stderr, "tarnova-make-data: cannot remove the leftover %s: %s\n", work.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // The work folder is made here, so that a folder above that cannot be
    // written in is named (makeAll would name the hidden work folder).
    fs::create_directory(work, ec);
    if (ec) {
        std::fprintf(stderr, "tarnova-make-data: cannot write in the folder %s: %s; nothing was written\n",
                     parent.c_str(), ec.message().c_str());
        return 1;
    }
    if (!makeAll(work.string())) {
        fs::remove_all(work, ec);
        return 1;
    }
    // An empty target folder is replaced by the rename.
    fs::rename(work, target, ec);
    if (ec) {
        std::fprintf(stderr, "tarnova-make-data: cannot rename %s to %s: %s\n", work.c_str(), target.c_str(),
                     ec.message().c_str());
        fs::remove_all(work, ec);
        return 1;
    }
    return 0;
}
