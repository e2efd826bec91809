#include "platform/font_configuration_warmup.h"

#ifdef RELQUILL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace relquill {

FontConfigurationWarmup::FontConfigurationWarmup() {
#ifdef RELQUILL_HAVE_FONTCONFIG
    // fontconfig publishes its configuration with an atomic exchange: a second reader at the same time
    // costs time, never correctness. A thread of its own, not a job (runThenCallback): it starts before
    // the application object that jobs report through, and nothing comes back from it but its end,
    // which wait() joins.
    m_reader = std::thread([] { FcInit(); });
#endif
}

FontConfigurationWarmup::~FontConfigurationWarmup() {
    wait();
}

void FontConfigurationWarmup::wait() {
    if (m_reader.joinable())
        m_reader.join();
}

} // namespace relquill
