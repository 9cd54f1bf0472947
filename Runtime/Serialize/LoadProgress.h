#pragma once
// Progress of a threaded load, given by its caller: each object step adds 1
// to done (never beyond total) and stores the fraction done / total, scaled
// to span, in *destination. A load of nothing (total 0) counts as complete.

struct LoadProgress
{
    float* destination; // may be null
    float span;
    float total;
    float done;

    LoadProgress(float* destination_ = nullptr, float span_ = 1.0f, float total_ = 0.0f)
        : destination(destination_), span(span_), total(total_), done(0.0f)
    {
    }

    void Step();
};

// Steps the progress when there is one.
inline void StepLoadProgress(LoadProgress* progress)
{
    if (progress != nullptr)
        progress->Step();
}
