// Writes the input file of a random-touch run of the game on the default
// phone (320 x 480 points): from a seed, one event after another with a
// pause between them, each a tap, a drag (ending still moving or held
// first), a long press, an answer to the photo picker or, now and then, the
// two hidden corners held together (the game's end), until the run's last
// frame. The photo picker is answered by its input lines and by taps on
// its controls. The same seed always writes the same file.
//
//   RandomTouchInput SEED FRAMES PHOTOS OUT
//
// SEED: any integer; FRAMES: the run's length; PHOTOS: how many pictures
// of the device's album a pick may name (from 1); OUT: the file written.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
const int kScreenWidth = 320;
const int kScreenHeight = 480;

// SplitMix64: the generator is ours, so the run is the same with any
// standard library.
class Random
{
public:
    explicit Random(uint64_t seed) : m_State(seed) {}

    uint64_t Next()
    {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // An integer from low to high, both included.
    int Between(int low, int high) { return low + int(Next() % uint64_t(high - low + 1)); }

private:
    uint64_t m_State;
};

// The file's events by frame, in the order they happen.
class Script
{
public:
    void At(int frame, const std::string& line) { m_Lines[frame].push_back(line); }

    bool Write(const char* path, long long seed, int frames) const
    {
        FILE* out = fopen(path, "w");
        if (out == nullptr)
            return false;
        fprintf(out, "# Random touches of seed %lld over %d frames, written by RandomTouchInput.\n", seed, frames);
        for (const auto& frame : m_Lines)
        {
            fprintf(out, "frame %d\n", frame.first);
            for (const std::string& line : frame.second)
                fprintf(out, "%s\n", line.c_str());
        }
        return fclose(out) == 0;
    }

private:
    std::map<int, std::vector<std::string>> m_Lines;
};

std::string Touch(int id, const char* phase, int x, int y)
{
    return "touch " + std::to_string(id) + " " + phase + " " + std::to_string(x) + " " + std::to_string(y);
}

std::string Ended(int id)
{
    return "touch " + std::to_string(id) + " ended";
}

struct Point
{
    int x;
    int y;
};

Point AnyPoint(Random& random)
{
    return Point{random.Between(0, kScreenWidth - 1), random.Between(0, kScreenHeight - 1)};
}

// Each event from its first frame; returns the frame after its last.
int Tap(Script& script, Random& random, int frame)
{
    Point p = AnyPoint(random);
    script.At(frame, Touch(1, "began", p.x, p.y));
    int end = frame + random.Between(1, 3);
    script.At(end, Ended(1));
    return end + 1;
}

int LongPress(Script& script, Random& random, int frame)
{
    Point p = AnyPoint(random);
    script.At(frame, Touch(1, "began", p.x, p.y));
    int end = frame + random.Between(15, 50);
    script.At(end, Ended(1));
    return end + 1;
}

// A straight drag in 2 to 10 moves a frame apart; half of them end with the
// last move, the others are held still 3 to 10 frames first.
int Drag(Script& script, Random& random, int frame)
{
    Point from = AnyPoint(random);
    Point to = AnyPoint(random);
    int moves = random.Between(2, 10);
    script.At(frame, Touch(1, "began", from.x, from.y));
    for (int i = 1; i <= moves; ++i)
        script.At(frame + i, Touch(1, "moved", from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves));
    int end = frame + moves + (random.Between(0, 1) == 0 ? 1 : random.Between(3, 10));
    script.At(end, Ended(1));
    return end + 1;
}

int Picker(Script& script, Random& random, int frame, int photos)
{
    if (photos > 0 && random.Between(0, 1) == 0)
        script.At(frame, "photo pick " + std::to_string(random.Between(1, photos)));
    else
        script.At(frame, "photo cancel");
    return frame + 1;
}

// A tap where the photo picker puts its controls on this screen: Cancel at
// the right of its 44-point bar, or one of the pictures of its grid (four
// columns of 75-point squares 4 points apart under the bar). With no picker
// up it is a tap on the game like any other.
int PickerTouch(Script& script, Random& random, int frame, int photos)
{
    Point p{kScreenWidth - 25, 22};
    if (photos > 0 && random.Between(0, 2) != 0)
    {
        const int picture = random.Between(0, photos - 1);
        p = Point{4 + (picture % 4) * 79 + random.Between(8, 67), 48 + (picture / 4) * 79 + random.Between(8, 67)};
    }
    script.At(frame, Touch(1, "began", p.x, p.y));
    int end = frame + random.Between(1, 3);
    script.At(end, Ended(1));
    return end + 1;
}

// The two hidden corners, top left and bottom right, held together.
int Corners(Script& script, Random& random, int frame)
{
    script.At(frame, Touch(2, "began", 6, 6));
    script.At(frame, Touch(3, "began", kScreenWidth - 6, kScreenHeight - 6));
    int end = frame + random.Between(3, 8);
    script.At(end, Ended(2));
    script.At(end, Ended(3));
    return end + 1;
}

bool ParseNumber(const char* text, long long low, long long high, long long* value)
{
    char* end = nullptr;
    errno = 0;
    *value = strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0' && errno == 0 && *value >= low && *value <= high;
}
} // namespace

int main(int argc, char** argv)
{
    long long seed = 0, frames = 0, photos = 0;
    if (argc != 5 || !ParseNumber(argv[1], INT64_MIN, INT64_MAX, &seed) || !ParseNumber(argv[2], 100, 10000000, &frames) ||
        !ParseNumber(argv[3], 0, 1000000, &photos))
    {
        fprintf(stderr, "usage: RandomTouchInput SEED FRAMES PHOTOS OUT\n");
        return 2;
    }
    Random random(static_cast<uint64_t>(seed));
    Script script;
    // The device lies still, face up, as the play-throughs start it.
    script.At(1, "accel 0 0 -1");
    // Every event ends 60 frames before the run does, so its answer is seen.
    const int last = int(frames) - 60;
    int frame = 2;
    while (true)
    {
        frame += random.Between(1, 12);
        if (frame + 70 > last)
            break;
        // Of 1000: taps, drags, long presses, picker answers by line and
        // by touch, the corners.
        int kind = random.Between(0, 999);
        if (kind < 490)
            frame = Tap(script, random, frame);
        else if (kind < 740)
            frame = Drag(script, random, frame);
        else if (kind < 860)
            frame = LongPress(script, random, frame);
        else if (kind < 920)
            frame = Picker(script, random, frame, int(photos));
        else if (kind < 980)
            frame = PickerTouch(script, random, frame, int(photos));
        else
            frame = Corners(script, random, frame);
    }
    if (!script.Write(argv[4], seed, int(frames)))
    {
        fprintf(stderr, "RandomTouchInput: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
