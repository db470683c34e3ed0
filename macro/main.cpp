// pendrask: the macro preprocessor for warrior sources.
#include "macro/pendrask.h"

int main(int argc, char** argv) {
    return macro::RunPendrask(argc, argv);
}
