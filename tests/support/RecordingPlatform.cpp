#include "RecordingPlatform.h"

#include <QCoreApplication>

ScopedRecordingPlatform::ScopedRecordingPlatform()
{
    auto recorder = std::make_unique<RecordingPlatform>();
    m_recorder = recorder.get();
    // The real program directory, so the skins shipped beside the test programs are found.
    m_recorder->programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    m_previous = setPlatform(std::move(recorder));
}

ScopedRecordingPlatform::~ScopedRecordingPlatform()
{
    setPlatform(std::move(m_previous));
}
