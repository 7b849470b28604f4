// stagegen: writes stage files from readable descriptions.
//   stagegen DESCRIPTION.json OUT.txt
//   stagegen --all content/stages content/data/Map/default   (N.json -> N.txt for every N)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "stage_description.h"

namespace {

// Opens the output only after the description has been accepted, so a rejected one leaves an
// existing stage file as it was. Problems go to stderr and come back as false.
bool convert(const std::filesystem::path& in, const std::filesystem::path& out) {
    std::ifstream file(in);
    if (!file) {
        std::cerr << "stagegen: cannot read " << in << "\n";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    const StageFileResult result = makeStageFile(text.str());
    if (!result.ok()) {
        std::cerr << "stagegen: " << in.string() << ": " << result.error << "\n";
        return false;
    }
    std::filesystem::create_directories(out.parent_path());
    std::ofstream(out) << result.text;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--all") {
        // One bad description does not end the batch: &= calls convert for each file whatever ok
        // already holds, and a single failure still turns the exit code to 1.
        bool ok = true;
        // Looks only at the folder itself, not at subfolders; 12.json becomes 12.txt.
        for (const auto& entry : std::filesystem::directory_iterator(argv[2]))
            if (entry.path().extension() == ".json")
                ok &= convert(entry.path(), std::filesystem::path(argv[3]) /
                                                (entry.path().stem().string() + ".txt"));
        return ok ? 0 : 1;
    }
    if (argc == 3) return convert(argv[1], argv[2]) ? 0 : 1;
    std::cerr << "usage: stagegen DESCRIPTION.json OUT.txt\n"
                 "       stagegen --all DESCRIPTION_DIR STAGE_DIR\n";
    // 2 marks wrong arguments, 1 a failed conversion.
    return 2;
}
