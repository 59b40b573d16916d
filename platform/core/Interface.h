#pragma once

// The base of every interface that is handed around by counted reference. A holder keeps the
// object alive through a std::shared_ptr to this base; asking an object for another of its
// interfaces is a std::dynamic_pointer_cast, which shares the same count. Interfaces derive from
// it virtually, so that an object offering several of them has exactly one base and one
// identity.
class IInterface {
public:
    virtual ~IInterface() = default;

protected:
    IInterface() = default;
    IInterface(const IInterface&) = default;
    IInterface& operator=(const IInterface&) = default;
};
