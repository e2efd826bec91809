// The screenshot module: video decoding and PNG writing with FFmpeg, in a library of its own that the
// program loads with its first screenshot.
#include "shots/shots_module.h"

#include <QObject>

namespace relquill {

class FfmpegShotsModule : public QObject, public ShotsModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RELQUILL_SHOTS_MODULE_IID)
    Q_INTERFACES(relquill::ShotsModule)
public:
    ShotsTaken take(const ShotRequest& request, const ShotProgress& progress,
                    const std::atomic<bool>* cancelled) override {
        return takeShots(request, progress, cancelled);
    }
};

} // namespace relquill

#include "ffmpeg_shots_module.moc"
