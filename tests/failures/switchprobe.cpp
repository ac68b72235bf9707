// Compiled with the flags of a source of the core that words failures: the switch misses a kind,
// and that must fail the build.

enum class Kind { None, Folder, NotRegular };

const char *wordsOf(Kind kind)
{
    switch (kind) {
    case Kind::None:
        return "";
    case Kind::Folder:
        return "it is a folder";
    }
    return "";
}
