// Any bytes as a machine image: the loader refuses or accepts without reading out of bounds, and
// what it accepts is written back byte for byte (the format has one form per state), through
// the parser and through the store that reads image files.
//
// Input: one byte that says how to read the rest. Even: the rest is the file as it stands, so
// the frame's own checks (magic, version, length, checksum) are tried. Odd: the rest is the
// payload, framed here with a valid header and checksum, so that the checks of the fields
// behind the checksum are reached, which random bytes almost never are.
#include "machine/ImageFormat.h"
#include "machine/ImageStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A scratch folder, removed when the fuzzer ends; tmpfs where there is one, because ext4 flushes a
// file that is truncated and written again.
struct Scratch
{
    Scratch()
    {
        folder =
            std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/fuzz-image-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
    }
    ~Scratch() { std::filesystem::remove_all(folder); }
    std::string folder;
};

const std::string& ImagePath()
{
    static const Scratch scratch;
    static const std::string path = scratch.folder + "/machine.img";
    return path;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The payload framed as the writer frames it: magic, version, length, payload, checksum.
std::vector<std::uint8_t> Framed(const std::uint8_t* payload, std::size_t size)
{
    static const char kMagic[8] = {'K', 'V', 'L', 'M', 'A', 'C', 'H', '\x1a'};
    std::vector<std::uint8_t> image(kMagic, kMagic + sizeof kMagic);
    PutU32(image, machine::kImageVersion);
    PutU32(image, static_cast<std::uint32_t>(size));
    image.insert(image.end(), payload, payload + size);
    const auto sum = machine::Checksum(image.data(), image.size());
    image.insert(image.end(), sum.begin(), sum.end());
    return image;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize == 0)
        return 0;
    std::vector<std::uint8_t> bytes = (input[0] & 1) != 0
                                          ? Framed(input + 1, inputSize - 1)
                                          : std::vector<std::uint8_t>(input + 1, input + inputSize);
    // Exactly as long as the image, so that a read past its end is caught.
    const std::size_t size = bytes.size();
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size > 0 ? size : 1]);
    if (size > 0)
        std::memcpy(exact.get(), bytes.data(), size);
    const std::uint8_t* data = exact.get();

    machine::MachineState state;
    const auto parsedImage = machine::ParseImage(data, size, state);
    const bool parsed = parsedImage.Ok();
    if (parsed)
    {
        const auto again = machine::SerializeImage(state);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data))
            std::abort();
    }
    else if (parsedImage.Error().Message().empty())
        std::abort();

    const int fd = open(ImagePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    close(fd);
    machine::ImageStore::Options options;
    options.sync = false;
    machine::ImageStore store(ImagePath(), options);
    machine::MachineState read;
    std::string error;
    const auto outcome = store.Read(read, error);
    const bool readOk = outcome == machine::ImageStore::Outcome::Ok;
    if (size > 0 && readOk != parsed)
        std::abort();
    if (readOk && parsed && !(read == state))
        std::abort();
    return 0;
}
