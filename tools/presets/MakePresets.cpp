// Writes the factory program "Balanced Start" to the given file (the committed
// copy is app/declarations/BalancedStart.json), exactly as the embedded text.
#include "core/files/File.h"
#include "tools/presets/BalancedStartGenerator.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output.json>\n", argv[0]);
        return 2;
    }
    Corvane::String text;
    const Corvane::Result r = generateBalancedStart(text);
    if (! r.ok)
    {
        std::fprintf(stderr, "%s\n", r.message.toStdString().c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    const char* bytes = text.toUTF8();
    out.write(bytes, text.getSizeInBytes(false));
    return out.good() ? 0 : 1;
}
