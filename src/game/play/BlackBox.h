// BlackBox: a ring recorder of game variables. Once per live frame record()
// copies every registered variable ("channel") into the ring; stepBack() and
// stepForward() copy a stored frame back into the same variables. The
// recorder knows nothing about the game: it restores exactly the addresses
// it was given, in the order they were registered.
#pragma once

enum { kBlackBoxChannels = 48 };  // channels per kind

class BlackBox {
public:
    // A recorder of `capacity` frames: no channels, no buffers yet.
    explicit BlackBox(int capacity);
    ~BlackBox();
    BlackBox(const BlackBox &) = delete;
    BlackBox &operator=(const BlackBox &) = delete;

    // Append a channel of that kind; a 49th channel of a kind is logged as
    // "Black-box INT overflow" (FLOAT, V2D, V3D) and ignored.
    void addIntChannel(int *value);
    void addFloatChannel(float *value);
    void addVec2Channel(float *value);  // two consecutive floats
    void addVec3Channel(float *value);  // three consecutive floats
    // Forget every channel; buffers stay allocated for reuse.
    void clearChannels();
    // Forget the recording: cursor and all counters become 0.
    void resetCursor();

    // Store the current values of every channel at the cursor.
    void record();
    bool canStepBack() const { return backSteps > 1; }
    bool canStepForward() const { return forwardSteps > 0; }
    // Move one frame back and restore it; refused when canStepBack() is false.
    void stepBack();
    // Restore the frame at the cursor and move one frame forward; refused
    // when canStepForward() is false.
    void stepForward();

    int getCapacity() const { return capacity; }
    int getCursor() const { return cursor; }
    int getFramesStored() const { return framesStored; }
    int getBackSteps() const { return backSteps; }
    int getForwardSteps() const { return forwardSteps; }
    int channelCount(int kind) const;  // kind: 0 int, 1 float, 2 vec2, 3 vec3

private:
    // One kind of channel: watched addresses and their ring buffers.
    struct Channels {
        int count;                         // registered channels
        int width;                         // 32-bit words per value (1, 1, 2, 3)
        void *address[kBlackBoxChannels];  // watched variable of each channel
        float *buffer[kBlackBoxChannels];  // capacity x width words; made on the first record or step
        const char *overflowText;          // logged on a 49th registration
    };

    void addChannel(Channels &channels, void *address);
    void makeBuffers();
    void store(Channels &channels);
    void restore(Channels &channels);

    int capacity;         // frames in the ring
    Channels kinds[4];    // int, float, vec2, vec3
    int cursor;           // ring index used by the next record or step
    int framesStored;     // 0 until the first record, then up to capacity
    int backSteps;        // steps back available plus one (0 .. capacity - 1)
    int forwardSteps;     // steps forward available (0 after any record)
    bool buffersMissing;  // a channel has no buffer yet
};
