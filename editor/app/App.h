#pragma once

namespace bdxcreator {

// The editor's application object.
class App
{
public:
    static int run(int argc, char** argv);
};

} // namespace bdxcreator
