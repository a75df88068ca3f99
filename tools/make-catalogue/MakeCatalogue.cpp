// make-catalogue CSV OUT: builds the shipped catalogue database from the classification table.

#include <cstdio>
#include <exception>

#include "base/FileIO.h"
#include "catalogue/CatalogueSchema.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make-catalogue SSFLBM.csv OUT.dll\n", stderr);
    return 2;
  }
  try {
    const auto codes = vantrel::ParseClassificationCsv(vantrel::ReadFileContents(argv[1]));
    vantrel::CreateCatalogueFile(argv[2], codes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-catalogue: %s\n", e.what());
    return 1;
  }
  return 0;
}
