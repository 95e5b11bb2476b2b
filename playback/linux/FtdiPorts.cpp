/*
 * Finds the FTDI chips on the USB bus and describes each as a port: a name to show, its device
 * node, and an address by which libftdi can open it later. The USB descriptor gives the ids and
 * release, which pick the chip's name; the strings read from the chip refine that name and the
 * address where they can be had.
 */
#include "playback/linux/FtdiPorts.h"

#include <ftdi.h>
#include <libusb.h>

#include <cstdio>
#include <map>
#include <memory>

std::string FtdiChipName(std::uint16_t productId, std::uint16_t release)
{
    switch (productId) {
    case 0x6001:
        // Product id 0x6001 covers two chips, told apart by the release in binary-coded decimal:
        // 0x0600 (6.00) gives "FT232R", 0x0400 gives "FT232BM".
        return release >= 0x0600 ? "FT232R" : "FT232BM";
    case 0x6010:
        return release >= 0x0700 ? "FT2232H" : "FT2232";
    case 0x6011:
        return "FT4232H";
    case 0x6014:
        return "FT232H";
    case 0x6015:
        return "FT-X";
    default:
        return "FTDI";
    }
}

namespace {

std::string Hex4(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
    return text;
}

struct ContextDeleter {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};

} // namespace

std::vector<DevicePort> FindFtdiPorts()
{
    std::vector<DevicePort> ports;
    const std::unique_ptr<ftdi_context, ContextDeleter> context(ftdi_new());
    if (!context)
        return ports;
    ftdi_device_list* found = nullptr;
    // Vendor and product 0: every chip of FTDI's own ids.
    if (ftdi_usb_find_all(context.get(), &found, 0, 0) <= 0)
        return ports;
    std::map<std::string, int> seen;  // chips of one kind without a serial number, by vendor:product
    for (const ftdi_device_list* item = found; item; item = item->next) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(item->dev, &descriptor) != 0)
            continue;
        const std::string ids = "0x" + Hex4(descriptor.idVendor) + ":0x" + Hex4(descriptor.idProduct);
        // Chips with a serial number are counted too, so the index is the place among all listed
        // chips with these ids: the second 0x0403:0x6001 gets 1 even if the first has a serial
        // number.
        const int index = seen[ids]++;
        // Reading the names opens the chip; without access to it they stay empty.
        char maker[128] = "";
        char product[128] = "";
        char serial[128] = "";
        ftdi_usb_get_strings(context.get(), item->dev, maker, sizeof maker, product, sizeof product, serial, sizeof serial);
        std::string chip = FtdiChipName(descriptor.idProduct, descriptor.bcdDevice);
        // The product name tells an FT245R from an FT232R, which share their ids.
        if (std::string_view(product).rfind("FT245R", 0) == 0)
            chip = "FT245R";
        DevicePort port;
        port.name = chip + (serial[0] ? std::string(" ") + serial : std::string()) + " bit-bang";
        char node[32];
        std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", libusb_get_bus_number(item->dev), libusb_get_device_address(item->dev));
        port.node = node;
        // A serial number names the same chip wherever it is plugged in, as in
        // "s:0x0403:0x6001:A9XK2". Without one the address is a position, as in
        // "i:0x0403:0x6001:0", which can shift when chips come or go.
        port.address = FtdiAddress{serial[0] ? "s:" + ids + ':' + serial : "i:" + ids + ':' + std::to_string(index)};
        port.description = chip + " in bit-bang mode, USB " + Hex4(descriptor.idVendor) + ':' + Hex4(descriptor.idProduct)
                           + " on bus " + std::to_string(libusb_get_bus_number(item->dev)) + " device "
                           + std::to_string(libusb_get_device_address(item->dev));
        if (maker[0] || product[0])
            port.description += std::string(", ") + maker + (maker[0] && product[0] ? " " : "") + product;
        if (serial[0])
            port.description += std::string(", serial number ") + serial;
        else if (!maker[0] && !product[0])
            port.description += " (no access to its names: see the udev rule in the README)";
        ports.push_back(std::move(port));
    }
    // The list holds the devices that the loop reads, so it is freed only after the loop, and
    // before the context goes at return.
    ftdi_list_free(&found);
    return ports;
}
