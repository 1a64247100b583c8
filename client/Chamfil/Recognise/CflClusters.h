// Clusters of root chains whose blends hold on to one another, and the builder that makes and
// orders them from a chain list.
#pragma once

#include "Chamfil/Recognise/CflChains.h"
#include "containers/AQVList.h"
#include "featuremodel/QVFeature.h"

struct CflClusterOptions {
    // Non-zero: chains also cluster around blends whose sides are not simple.
    int clusterAcrossNonSimpleSides = 1;
};

// Fills the defaults into the block given and returns it (null stays null).
CflClusterOptions* init_cfl_cluster_options(CflClusterOptions* options);

// A cluster lists root chains; it does not own them. A chain stands in one cluster at most: the
// cluster and its chains name each other, and whichever goes first unlinks itself from the other.
class CflCluster : public QVFeature {
public:
    CflCluster() = default;
    CflCluster(const CflCluster&) = delete;
    CflCluster& operator=(const CflCluster&) = delete;
    // Frees the list, not the chains, and clears the cluster of each chain that names this one.
    ~CflCluster() override;

    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    // Nothing for null; else appends the chain once and makes this its cluster. A chain that stood
    // in another cluster leaves that one.
    void AddChain(CflChain* chain);
    // Takes the chain out of the list without touching it.
    void DropChain(CflChain* chain) { m_chains.Remove(chain); }
    AQVList<CflChain*> GetChains() const { return m_chains; }
    // The distinct clusters of the chains resting on (supporting) this cluster's chains, this one
    // excepted; a chain without cluster adds one null entry.
    AQVList<CflCluster*> GetRestingClusters() const;
    AQVList<CflCluster*> GetSupportClusters() const;

private:
    int m_number = -1;
    AQVList<CflChain*> m_chains;
};

class CflClusterBuilder {
public:
    explicit CflClusterBuilder(const CflClusterOptions* options = nullptr)
        : m_clusterAcrossNonSimpleSides(options ? options->clusterAcrossNonSimpleSides : 1) {}

    // Appends one new cluster per seed chain, numbered from 0; returns the number of chains.
    // Every chain of the list is marked "Is_Clustered" afterwards.
    int BuildClusters(AQVList<CflChain*>& chains, AQVList<CflCluster*>& clusters) const;
    // Replaces the list by the same clusters, those on which no other rests first.
    void OrderClusters(AQVList<CflCluster*>& clusters) const;
    // 1 when both sides of the blend are simple (or a side has no spring coedge); 0 for null or a
    // blend without record.
    static int HasSimpleSides(const CflFeature* feature);

private:
    int m_clusterAcrossNonSimpleSides;
};
