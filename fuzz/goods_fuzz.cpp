// The custom-goods file parser: the bytes are decoded from GBK as the import does, then parsed.

#include <string_view>

#include "base/TextCodec.h"
#include "catalogue/CustomGoodsFile.h"
#include "fuzz/FuzzTarget.h"

VANTREL_FUZZ_TARGET(data, size) {
  const std::string text =
      vantrel::GbkToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)vantrel::ParseCustomGoods(text);
}
