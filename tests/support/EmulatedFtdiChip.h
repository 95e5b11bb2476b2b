#pragma once
// An FT232R in a umockdev test bed, as libusb (and so libftdi) sees it: its
// descriptors in the emulated sysfs, and a handler that answers the usbfs
// requests on its device node. It takes control requests, answers the string
// descriptors, and keeps every byte sent to its bulk OUT endpoint: what its
// eight pins were set to in bit-bang mode. It can be unplugged and plugged back.
//
// The test program runs under umockdev's preload (umockdev-wrapper). The handler
// runs on umockdev's own thread; what the test reads of it is under a mutex.

#include <umockdev.h>

#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class EmulatedFtdiChip {
public:
    static constexpr const char* kSerial = "A9XK2";
    static constexpr const char* kDevice = "/dev/bus/usb/001/002";
    static constexpr std::uint8_t kBitModeRequest = 0x0B;
    static constexpr std::uint8_t kBulkOut = 0x02;

    EmulatedFtdiChip()
        : testbed_(umockdev_testbed_new())
        , handler_(umockdev_ioctl_base_new())
    {
        g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(HandleIoctl), this);
        umockdev_testbed_attach_ioctl(testbed_, kDevice, handler_, nullptr);
        umockdev_testbed_add_from_string(testbed_,
                                         "P: /devices/pci0000:00/usb1/1-2\n"
                                         "N: bus/usb/001/002\n"
                                         "E: SUBSYSTEM=usb\n"
                                         "E: DEVTYPE=usb_device\n"
                                         "E: DEVNAME=/dev/bus/usb/001/002\n"
                                         "E: BUSNUM=001\n"
                                         "E: DEVNUM=002\n"
                                         "A: busnum=1\\n\n"
                                         "A: devnum=2\\n\n"
                                         "A: speed=12\\n\n"
                                         "A: bConfigurationValue=1\\n\n"
                                         "A: idVendor=0403\\n\n"
                                         "A: idProduct=6001\\n\n"
                                         // Device: USB 2.0, FTDI 0403:6001 release 6.00 (R series), strings 1-3.
                                         // Configuration: one interface, bulk IN 0x81 and bulk OUT 0x02 of 64 bytes.
                                         "H: descriptors=12010002000000080304016000060102030109022000010100802d"
                                         "0904000002ffffff02070581024000000705020240000000\n",
                                         nullptr);
    }
    ~EmulatedFtdiChip()
    {
        umockdev_testbed_detach_ioctl(testbed_, kDevice, nullptr);
        g_object_unref(handler_);
        g_object_unref(testbed_);
    }
    EmulatedFtdiChip(const EmulatedFtdiChip&) = delete;
    EmulatedFtdiChip& operator=(const EmulatedFtdiChip&) = delete;

    // Every byte the pins were set to, in order.
    std::vector<std::uint8_t> Pins() const
    {
        const std::lock_guard lock(mutex_);
        return pins_;
    }
    // The last bit mode asked for: the mode in the high byte, the output mask in the low.
    int BitMode() const
    {
        const std::lock_guard lock(mutex_);
        return bitMode_;
    }
    // Unplugged, every request fails as it does for a device that has gone.
    void Unplug()
    {
        const std::lock_guard lock(mutex_);
        unplugged_ = true;
    }
    void PlugBack()
    {
        const std::lock_guard lock(mutex_);
        unplugged_ = false;
    }

private:
    struct Done {
        UMockdevIoctlData* urb;
        std::vector<std::uint8_t> answer;  // what an IN transfer returns
        int length;                        // actual length
    };

    static gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, EmulatedFtdiChip* chip)
    {
        return chip->Handle(client);
    }

    bool Handle(UMockdevIoctlClient* client)
    {
        const std::lock_guard lock(mutex_);
        const unsigned long request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
        // As the kernel does: transfers finished before the unplug can still be reaped, nothing else.
        const bool reap = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
        if (unplugged_ && !(reap && !done_.empty())) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return true;
        }
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* capabilities = umockdev_ioctl_data_resolve(argument, 0, sizeof(std::uint32_t), nullptr);
            *reinterpret_cast<std::uint32_t*>(capabilities->data) = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            umockdev_ioctl_data_unref(capabilities);
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE:
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_SETCONFIGURATION:
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESET:
        case USBDEVFS_RESETEP:
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        case USBDEVFS_GETDRIVER:
            umockdev_ioctl_client_complete(client, -1, ENODATA);  // no kernel driver to detach
            return true;
        case USBDEVFS_SUBMITURB:
            Submit(argument);
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            Reap(client, argument);
            return true;
        case USBDEVFS_DISCARDURB:
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return true;
        default:
            return false;
        }
    }

    void Submit(UMockdevIoctlData* argument)
    {
        UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(argument, 0, sizeof(usbdevfs_urb), nullptr);
        auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
        UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer),
                                                                static_cast<gsize>(urb->buffer_length), nullptr);
        const std::uint8_t* bytes = buffer->data;
        Done done{urbData, {}, urb->buffer_length};
        if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
            const std::uint8_t requestType = bytes[0];
            const std::uint8_t requestCode = bytes[1];
            const int value = bytes[2] | bytes[3] << 8;
            const int length = bytes[6] | bytes[7] << 8;
            done.length = 0;
            if (requestType == 0x80 && requestCode == 6 && (value >> 8) == 3)
                done.answer = StringDescriptor(value & 0xFF, length);
            if (requestType == 0x40 && requestCode == kBitModeRequest)
                bitMode_ = value;
            done.length = static_cast<int>(done.answer.size());
        } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == kBulkOut) {
            pins_.insert(pins_.end(), bytes, bytes + urb->buffer_length);
        } else {
            // A read of the modem status: two status bytes and nothing else.
            done.answer = {0x01, 0x60};
            done.length = 2;
        }
        umockdev_ioctl_data_unref(buffer);
        done_.push_back(std::move(done));
    }

    void Reap(UMockdevIoctlClient* client, UMockdevIoctlData* argument)
    {
        if (done_.empty()) {
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return;
        }
        Done done = std::move(done_.front());
        done_.pop_front();
        auto* urb = reinterpret_cast<usbdevfs_urb*>(done.urb->data);
        if (!done.answer.empty()) {
            // A control transfer's data follows its 8-byte setup packet.
            const std::size_t offset = urb->type == USBDEVFS_URB_TYPE_CONTROL ? 8 : 0;
            UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(done.urb, G_STRUCT_OFFSET(usbdevfs_urb, buffer),
                                                                    static_cast<gsize>(urb->buffer_length), nullptr);
            std::memcpy(buffer->data + offset, done.answer.data(),
                        std::min(done.answer.size(), static_cast<std::size_t>(urb->buffer_length) - offset));
            umockdev_ioctl_data_unref(buffer);
        }
        urb->status = 0;
        urb->actual_length = done.length;
        UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(argument, 0, sizeof(void*), nullptr);
        umockdev_ioctl_data_set_ptr(pointer, 0, done.urb);
        umockdev_ioctl_data_unref(pointer);
        umockdev_ioctl_data_unref(done.urb);
        umockdev_ioctl_client_complete(client, 0, 0);
    }

    static std::vector<std::uint8_t> StringDescriptor(int index, int limit)
    {
        // Index 0 lists the languages (US English); the others are UTF-16 text.
        const std::string text = index == 0 ? std::string("\x09\x04", 2) : index == 1 ? "FTDI" : index == 2 ? "FT232R USB UART" : kSerial;
        std::vector<std::uint8_t> descriptor(2);
        for (const char c : text) {
            descriptor.push_back(static_cast<std::uint8_t>(c));
            if (index != 0)
                descriptor.push_back(0);
        }
        descriptor[0] = static_cast<std::uint8_t>(descriptor.size());
        descriptor[1] = 3;
        if (static_cast<int>(descriptor.size()) > limit)
            descriptor.resize(static_cast<std::size_t>(limit));
        return descriptor;
    }

    UMockdevTestbed* testbed_;
    UMockdevIoctlBase* handler_;
    mutable std::mutex mutex_;
    std::deque<Done> done_;
    std::vector<std::uint8_t> pins_;
    int bitMode_ = 0;
    bool unplugged_ = false;
};
